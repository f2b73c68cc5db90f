#pragma once
// Time sources. The engine reads one Clock; tests install a ManualClock so that real time
// (and everything measured on it, such as the timer module's stopwatch) only moves when told.
#include <atomic>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start. Safe to call from any thread.
    virtual double Now() const = 0;

    // The clock the running engine uses; a RealClock when no engine has installed one.
    static Clock& Current();
    static void SetCurrent(Clock* clock); // nullptr restores the real clock
};

class RealClock final : public Clock {
public:
    double Now() const override;
};

// Moves only when Advance/Set are called.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_.load(); }
    void Advance(double seconds) { now_.store(now_.load() + seconds); }
    void Set(double seconds) { now_.store(seconds); }

private:
    std::atomic<double> now_{0.0};
};

// A real-time stopwatch on the engine clock (milliseconds as whole numbers).
class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool IsRunning() const { return running_; }
    int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

private:
    bool running_ = false;
    double startedAt_ = 0;
    double accumulated_ = 0;
};

} // namespace engine
