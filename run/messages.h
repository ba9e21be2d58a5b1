#pragma once

#include <array>
#include <string_view>

namespace vornak {

/// One message to the user, in both of the encodings it may be shown in.
struct Message {
  const char* utf8;
  const char* shift_jis;  ///< code page 932, the tool's own encoding
};

/// The banner's lines, ASCII, printed first on every run.
extern const std::array<std::string_view, 6> banner;

/// The line that follows `no_argument`, ASCII.
extern const std::string_view usage;

extern const Message no_argument;
extern const Message input_open;
extern const Message same_file;
extern const Message input_read;
extern const Message too_many;
extern const Message success;
extern const Message stdout_write;

/// The result line of a run that the user stopped.
extern const Message interruption;

/// The note on standard error when the file system has no locks to give.
extern const Message no_locks;

/// "<slot>用出力ファイルをオープンできません", for each output in the fixed order Win32, Win16, Mac, Java,X.
extern const std::array<Message, 4> output_open;

/// "<slot>用出力ファイルに書き込めません", in the same order.
extern const std::array<Message, 4> output_write;

}  // namespace vornak
