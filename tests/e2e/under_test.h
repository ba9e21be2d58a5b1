#pragma once

// What the harness's own files share about the build under test; the cases ask ToolTest.

#include <filesystem>
#include <string>

namespace vornak_test {

/// The tool under test.
std::string binary();

/// A program that runs the tool (wine, or DOSBox's script), or empty for none.
std::string launcher();

/// The path of `name` in `folder`, as the platform under test spelled it when it made it.
std::filesystem::path as_made(const std::filesystem::path& folder, const std::string& name);

/// `name` as the platform under test compares names: in lower case on MS-DOS, whose names have no case; as it is elsewhere.
std::string caseless(std::string name);

}  // namespace vornak_test
