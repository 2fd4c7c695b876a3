#pragma once

// How long a test waits for something the code under test must do.

namespace Deadline {

/*!
 * The longest any wait of a test may take. It is only a safety net: a wait ends as soon as its
 * condition holds, and this is far above what the awaited thing takes even on a machine busy
 * with the whole suite, so that running out of it always means a fault.
 */
inline constexpr int generousMs = 60000;

} // namespace Deadline
