#include "director/DisplayLinkDirector.h"

#include "base/AutoreleasePool.h"
#include "platform/Application.h"

namespace reef {

void DisplayLinkDirector::startAnimation()
{
    TimeOfDay now;
    if (readClock(&now)) {
        *_lastUpdate = now;
    }
    _invalid = false;
    // The application (re)creates the display link at the director's interval.
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    // The next frame starts the clock afresh rather than counting the time spent stopped.
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation() { _invalid = true; }

void DisplayLinkDirector::setAnimationInterval(double interval)
{
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

}  // namespace reef
