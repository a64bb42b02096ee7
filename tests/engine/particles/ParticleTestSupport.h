// Shared set-up of the particle tests: the particle-file fixtures (made by Python's plistlib and
// Pillow at test time), an emitter that can be built straight from a dictionary, and a small
// gravity-mode dictionary that each test changes where it matters.
#pragma once

#include <string>

#include "2d/ParticleSystemQuad.h"
#include "base/Value.h"

namespace reef {
namespace test {

// Folder of the particle fixtures (ends with "/"), also added to the search paths; empty when the
// fixtures could not be made.
const std::string& particleFixturesDir();

// An emitter made from a dictionary in memory, with no file behind it.
class TestEmitter : public ParticleSystemQuad {
public:
    // Null when the dictionary is refused.
    static TestEmitter* create(ValueMap dictionary);
};

// 10 particles living 2 s, emitted at the node's origin, no speed, gravity, variance or texture.
ValueMap gravityDictionary();

}  // namespace test
}  // namespace reef
