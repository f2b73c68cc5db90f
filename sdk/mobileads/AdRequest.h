#pragma once
// What a load asks for. The house network takes no targeting, so a request carries only the
// keywords and extras a caller chose to add (none by default).
#include <map>
#include <string>
#include <vector>

namespace mobileads {

class AdRequest {
public:
    class Builder {
    public:
        Builder& AddKeyword(std::string keyword) {
            keywords_.push_back(std::move(keyword));
            return *this;
        }
        Builder& AddExtra(std::string key, std::string value) {
            extras_[std::move(key)] = std::move(value);
            return *this;
        }
        AdRequest Build() const { return AdRequest(keywords_, extras_); }

    private:
        std::vector<std::string> keywords_;
        std::map<std::string, std::string> extras_;
    };

    const std::vector<std::string>& Keywords() const { return keywords_; }
    const std::map<std::string, std::string>& Extras() const { return extras_; }

private:
    AdRequest(std::vector<std::string> k, std::map<std::string, std::string> e)
        : keywords_(std::move(k)), extras_(std::move(e)) {}
    std::vector<std::string> keywords_;
    std::map<std::string, std::string> extras_;
};

} // namespace mobileads
