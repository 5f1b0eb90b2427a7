// The temporary files the process holds (being written, or written and
// waiting for their run to put them in place), so that an interrupt or a
// termination removes them before the process ends; and the thread that
// takes those signals.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace velk {

/// Held while temporaries are added, removed or renamed; a signal's clean-up
/// waits for it, so a run's renames are never cut short by SIGINT or SIGTERM.
std::mutex& TemporaryFilesMutex();

/// The mutex held by the caller.
void AddTemporaryLocked(const std::string& path);
void RemoveTemporaryLocked(const std::string& path);

void AddTemporary(const std::string& path);
void RemoveTemporary(const std::string& path);

/// Unlinks every temporary held; the mutex held by the caller.
void UnlinkTemporariesLocked();

/// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, and so in every
/// thread it starts later (call it first in main), and starts a thread that
/// waits for them: each removes the temporaries and ends the process as the
/// signal would. Once.
void RemoveTemporariesOnSignals();

/// While set, a SIGINT asks the running command to stop (`*flag` set) instead
/// of ending the process; a second one while the flag is still set ends it.
/// Null: SIGINT ends the process.
void InterruptStops(std::atomic<bool>* flag);

/// While true and no command runs (no flag set), SIGINT is ignored: at an
/// interactive prompt, whose line editor holds the terminal.
void InterruptIgnoredWhenIdle(bool ignored);

}  // namespace velk
