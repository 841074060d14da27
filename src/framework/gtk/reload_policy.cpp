#include "framework/gtk/reload_policy.hpp"

namespace quorvant::framework::gtk {

ReloadPolicy::Verdict ReloadPolicy::web_process_died(Clock::time_point now) {
    if (stopped_) return Verdict::Stopped;
    while (!recent_deaths_.empty() && now - recent_deaths_.front() >= SPAN)
        recent_deaths_.pop_front();
    recent_deaths_.push_back(now);
    if (recent_deaths_.size() <= DEATHS_TOLERATED) return Verdict::Reload;
    stopped_ = true;
    recent_deaths_.clear();
    return Verdict::StopReloading;
}

}  // namespace quorvant::framework::gtk
