#pragma once

#include "Quillmont/replay/Recording.h"
#include "ZadizezIved/Result.h"

#include <functional>
#include <memory>
#include <string_view>

namespace corvane {

// Larger touchpad recordings are refused: they are read whole.
inline constexpr std::size_t maximumTouchpadRecordingSize = 64 * 1024 * 1024;

// When the recording holds touchpads' kernel events (the project's kernel-event text, a
// `libinput record` file or an evemu-record file, told by its content), the contact frames they make, as the host makes
// them, in a recording of their own: `say` first hears the line for each recorded device that is
// not read. Null for corvane-replay's own JSON lines, with the file read from its start again.
// Fails when the file cannot be read, is larger than 64 MiB, does not read (naming the line),
// holds no touchpad, or lasts longer than a recording may.
Result<std::unique_ptr<Recording::Source>> touchpadRecording(Recording::Source& file,
                                                             const std::function<void(std::string_view)>& say);

} // namespace corvane
