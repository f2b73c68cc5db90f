/*
 * Supplies seconds from a replaceable shared clock and builds a pausable stopwatch on it. Elapsed
 * time is the sum of finished runs plus the current one, so the clock should not be swapped during
 * a run: the two origins would mix.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {
std::atomic<Clock*> currentClock{nullptr};
}

double RealClock::Now() const {
    using namespace std::chrono;
    // Fixed by the first call, so readings start near 0.
    static const auto origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

Clock& Clock::Current() {
    static RealClock real;
    Clock* c = currentClock.load();
    return c ? *c : real;
}

// The pointer is not owned; the clock must outlive its use here.
void Clock::SetCurrent(Clock* clock) { currentClock.store(clock); }

void Stopwatch::Start() {
    // Starting twice keeps the first start time, so no running time is lost.
    if (running_) return;
    startedAt_ = Clock::Current().Now();
    running_ = true;
}

void Stopwatch::Stop() {
    if (!running_) return;
    accumulated_ += Clock::Current().Now() - startedAt_;
    running_ = false;
}

void Stopwatch::Reset() {
    running_ = false;
    accumulated_ = 0;
}

void Stopwatch::Restart() {
    Reset();
    Start();
}

double Stopwatch::ElapsedSeconds() const {
    double total = accumulated_;
    if (running_) total += Clock::Current().Now() - startedAt_;
    return total;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    // Round down like a tick counter; a tiny epsilon absorbs binary fractions (0.3 s -> 300).
    return int64_t(std::floor(ElapsedSeconds() * 1000.0 + 1e-6));
}

} // namespace engine
