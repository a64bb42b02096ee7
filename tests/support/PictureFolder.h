// Pictures made at test time: a Python script writes plain PNG files into a temporary folder, each
// becomes the scrambled ".start" asset of the same name under "vesk/", and the folder goes on the
// file utilities' search path. The folder is removed when the process ends.
#pragma once

#include <string>

namespace reef {
namespace test {

// Runs `script` (under /usr/bin/python3) with the plain folder as its argument and scrambles what it
// wrote; the folder's path with a trailing '/', or empty on any failure.
std::string makePictureFolder(const std::string& script, const std::string& namePrefix);
// Puts `root` on the search path unless it is there (a director that ended took the old paths).
void addSearchPath(const std::string& root);

}  // namespace test
}  // namespace reef
