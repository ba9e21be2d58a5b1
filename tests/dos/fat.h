#pragma once

// FAT floppy images for the MS-DOS cases, made and read on the host with dosfstools and mtools:
// a FAT disk shows what a host folder under DOSBox cannot (attributes, clusters, a full disk).

#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace vornak_test::fat {

/// Makes a FAT floppy image of `kibibytes` at `image`, holding `files` in this order; `options` go to mkfs.fat (a label, the root's size).
void make(const std::string& image, int kibibytes, const Contents& files, const std::string& options = "");

/// Makes a hard disk image at `image` whose one partition, behind a partition table, is a FAT16
/// file system holding `files` in this order, with `options` for mkfs.fat (a label); the image as
/// the other functions here take it: its path and where the partition starts.
std::string hard_disk(const std::string& image, const Contents& files, const std::string& options = "");

/// Copies a file of `contents` onto the image as `name`.
void put(const std::string& image, const std::string& name, const std::string& contents);

/// Makes the folder `name` on the image.
void make_folder(const std::string& image, const std::string& name);

/// A file of the image, or "(missing)".
std::string read(const std::string& image, const std::string& name);

/// The names on the image, sorted, as mdir shows them in short form.
std::vector<std::string> names(const std::string& image);

/// Changes the attributes of `name` on the image as mattrib's `change` says ("+r", "+h +s"); whether it could.
bool change_attributes(const std::string& image, const std::string& name, const std::string& change);

/// The attribute letters that mattrib shows for `name` on the image, such as "A  SH".
std::string attributes(const std::string& image, const std::string& name);

/// The bytes the image has free, as mdir counts them, or -1.
long free_bytes(const std::string& image);

/// Expects the file system check to find nothing wrong on the image, or on its partition.
void expect_sound(const std::string& image);

/// The environment of a run from drive A:, the image.
std::vector<std::string> drive_a(const std::string& image);

/// `name` in capitals, as DOS spells it on a FAT disk.
std::string dos_name(const std::string& name);

}  // namespace vornak_test::fat
