#pragma once
// Whether a window's page is loaded again after its web process died. A process that dies now
// and then is replaced at once; one that keeps dying right after each load would only be
// started and lost over and over, so after a few deaths in a short time the window is left as
// it is.

#include <chrono>
#include <cstddef>
#include <deque>

namespace quorvant::framework::gtk {

class ReloadPolicy {
public:
    using Clock = std::chrono::steady_clock;

    // More deaths than this within one span stop the reloads for good.
    static constexpr std::size_t DEATHS_TOLERATED = 3;
    static constexpr std::chrono::seconds SPAN{60};

    enum class Verdict {
        Reload,
        // This death is one too many: no reload, and the caller says so.
        StopReloading,
        // Reloads stopped at an earlier death; nothing more to say.
        Stopped,
    };

    Verdict web_process_died(Clock::time_point now);

private:
    std::deque<Clock::time_point> recent_deaths_;
    bool stopped_ = false;
};

}  // namespace quorvant::framework::gtk
