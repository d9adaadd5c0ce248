#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace bundle_test
{
/** The longest a host may wait for a state to load. */
constexpr std::chrono::seconds longestStateCall { 2 };

/** Makes the call, and ends the whole run with a message naming it if it takes longer
    than the limit: a hung call cannot be stopped, and waiting for it would hang the
    suite instead of failing it.
*/
template <typename Call>
void callWithinTimeLimit (const std::string& description, Call&& call)
{
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;

    std::thread watchdog ([&]
    {
        std::unique_lock lock (mutex);

        if (! finishedSignal.wait_for (lock, longestStateCall, [&] { return finished; }))
        {
            std::cerr << "\nFAILED: a call took longer than " << longestStateCall.count() << " s: " << description << std::endl;
            std::abort();
        }
    });

    call();

    {
        const std::lock_guard lock (mutex);
        finished = true;
    }

    finishedSignal.notify_one();
    watchdog.join();
}
} // namespace bundle_test
