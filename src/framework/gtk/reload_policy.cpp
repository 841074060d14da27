#include "framework/gtk/reload_policy.hpp"

#include <algorithm>

namespace quorvant::framework::gtk {

ReloadPolicy::Verdict ReloadPolicy::web_process_died(Clock::time_point now) {
    if (pause_ != std::chrono::seconds{0}) {
        if (now - pause_ends_ < SPAN) {
            pause_ = std::min(pause_ * 2, LONGEST_PAUSE);
            pause_ends_ = now + pause_;
            return {pause_, false};
        }
        // The page reloaded after the last pause lived a whole span: its deaths are over.
        pause_ = std::chrono::seconds{0};
    }
    while (!recent_deaths_.empty() && now - recent_deaths_.front() >= SPAN)
        recent_deaths_.pop_front();
    recent_deaths_.push_back(now);
    if (recent_deaths_.size() <= DEATHS_TOLERATED) return {};
    recent_deaths_.clear();
    pause_ = FIRST_PAUSE;
    pause_ends_ = now + pause_;
    return {pause_, true};
}

}  // namespace quorvant::framework::gtk
