#pragma once
// Whether a window's page is loaded again after its web process died, and when. A process that
// dies now and then is replaced at once; one that keeps dying right after each load would only
// be started and lost over and over, so after a few deaths in a short time the page is loaded
// again only after a pause, longer each time it dies again soon after. Page code that can end
// its own web process thus cannot leave the window without its page for good, nor keep the
// machine busy starting web processes.

#include <chrono>
#include <cstddef>
#include <deque>

namespace quorvant::framework::gtk {

class ReloadPolicy {
public:
    using Clock = std::chrono::steady_clock;

    // More deaths than this within one span start the pauses.
    static constexpr std::size_t DEATHS_TOLERATED = 3;
    static constexpr std::chrono::seconds SPAN{60};
    // Doubled at each death within a span of the reload that ended the last pause.
    static constexpr std::chrono::seconds FIRST_PAUSE{15};
    static constexpr std::chrono::seconds LONGEST_PAUSE{15 * 60};

    struct Verdict {
        // Zero: reload at once.
        std::chrono::seconds pause{0};
        // The pause is the first of a series, rather than a longer one after a reload that
        // ended the last pause.
        bool first_pause = false;

        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    Verdict web_process_died(Clock::time_point now);

private:
    std::deque<Clock::time_point> recent_deaths_;
    std::chrono::seconds pause_{0};
    // When the reload that ends the current pause happens.
    Clock::time_point pause_ends_{};
};

}  // namespace quorvant::framework::gtk
