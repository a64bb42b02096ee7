// What the audio session tells its delegate: an interruption (a call, an alarm) began or ended.
#pragma once

namespace audio {
namespace standin {

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

}  // namespace standin
}  // namespace audio
