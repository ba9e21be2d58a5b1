#pragma once

// How the MS-DOS build spells names: as DOS resolves them, and those of the files it makes beside an output.

#include <cstdint>

namespace vornak::dos {

/// The fully qualified name of `name` as TRUENAME gives it, each part in capitals and cut to 8.3
/// as DOS stores it, without the trailing point that DOSBox leaves.
bool canonical(const char* name, char (&path)[128]);

/// The last part of the canonical `path` as a directory entry spells it: 8 and 3 bytes, blank-padded.
void entry_name(const char* path, char (&name)[11]);

/// What the volume label of a drive tells of a name in its root directory.
enum class Label : std::uint8_t {
  other,    ///< the label is spelled otherwise, or there is none, or the name is in no root directory
  bears,    ///< the label is spelled as the name's last part ("IP      LST" for A:\IP.LST)
  unknown,  ///< nothing shows the label
  failed,   ///< a search failed; the reason is in error()
};

/// What the volume label of the drive that the canonical `path` is on tells of its last part.
Label label_of(const char* path);

/// `name` with its last part cut to a base of 8 bytes and the extension `marker` and two digits
/// of `number`: "IPMSG32.REG", '$', 1 gives "IPMSG32.$01".
void derived_name(const char* name, char marker, unsigned number, char (&derived)[128]);

}  // namespace vornak::dos
