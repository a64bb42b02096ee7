// Transport operations of a playable sound: play, pause, stop and rewind, each true on success.
#pragma once

namespace audio {
namespace ios {

class AudioTransportProtocol {
public:
    virtual ~AudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace ios
}  // namespace audio
