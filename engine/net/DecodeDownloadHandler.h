#pragma once
// Keeps the body in memory and, once it has arrived in full with a success status, turns it
// into a T with a decoder. The decode runs on a worker thread so that a large picture or
// bundle never stalls a frame; the request completes on the first poll after it finishes.
// A decoder that must run on the main thread (one that creates engine objects) asks for it
// with DecodeOn::MainThread. Nothing is decoded after a failure, so result() stays null.
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace engine {

enum class DecodeOn { Worker, MainThread };

template <class T> class DecodeDownloadHandler : public BufferDownloadHandler {
public:
    // Returns the decoded value, or null with `error` set. Runs once per download.
    using Decoder =
        std::function<std::shared_ptr<T>(std::vector<uint8_t> bytes, std::string& error)>;

    explicit DecodeDownloadHandler(Decoder decoder, DecodeOn where = DecodeOn::Worker)
        : decoder_(std::move(decoder)), where_(where) {}
    ~DecodeDownloadHandler() override {
        if (pending_.valid()) pending_.wait();
    }

    void OnComplete(bool succeeded) override {
        if (!succeeded) return;
        if (!decoder_) {
            error_ = "no decoder";
            return;
        }
        // The decoder gets a copy so that data() still shows the raw body afterwards.
        std::vector<uint8_t> bytes(data().begin(), data().end());
        if (where_ == DecodeOn::MainThread) {
            Finish(Run(decoder_, std::move(bytes)));
            return;
        }
        pending_ = std::async(std::launch::async, &Run, decoder_, std::move(bytes));
    }

    bool IsReady() override {
        if (!pending_.valid()) return true;
        if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        Finish(pending_.get());
        return true;
    }

    std::string error() const override { return error_; }
    // The decoded value; null until the request is done, and after any failure.
    std::shared_ptr<T> result() const { return result_; }

private:
    struct Outcome {
        std::shared_ptr<T> value;
        std::string error;
    };

    static Outcome Run(Decoder decoder, std::vector<uint8_t> bytes) {
        Outcome out;
        try {
            out.value = decoder(std::move(bytes), out.error);
        } catch (const std::exception& e) {
            out.value = nullptr;
            out.error = e.what();
        }
        if (!out.value && out.error.empty()) out.error = "cannot decode the response";
        return out;
    }

    void Finish(Outcome out) {
        result_ = std::move(out.value);
        error_ = std::move(out.error);
    }

    Decoder decoder_;
    DecodeOn where_;
    std::future<Outcome> pending_;
    std::shared_ptr<T> result_;
    std::string error_;
};

} // namespace engine
