// Easing curves: free functions that map normalised time (0..1) to progress, chosen by a numbered
// curve type. The numbers are stored in skeletal-animation data files, so they must never change.
#pragma once

#include <cstdint>

namespace reef {
namespace tweenfunc {

enum TweenType : int32_t {
    CUSTOM_EASING = -1,  // cubic Bezier through the y values of four control points
    Linear = 0,
    Sine_EaseIn = 1,
    Sine_EaseOut = 2,
    Sine_EaseInOut = 3,
    Quad_EaseIn = 4,
    Quad_EaseOut = 5,
    Quad_EaseInOut = 6,
    Cubic_EaseIn = 7,
    Cubic_EaseOut = 8,
    Cubic_EaseInOut = 9,
    Quart_EaseIn = 10,
    Quart_EaseOut = 11,
    Quart_EaseInOut = 12,
    Quint_EaseIn = 13,
    Quint_EaseOut = 14,
    Quint_EaseInOut = 15,
    Expo_EaseIn = 16,
    Expo_EaseOut = 17,
    Expo_EaseInOut = 18,
    Circ_EaseIn = 19,
    Circ_EaseOut = 20,
    Circ_EaseInOut = 21,
    Elastic_EaseIn = 22,
    Elastic_EaseOut = 23,
    Elastic_EaseInOut = 24,
    Back_EaseIn = 25,
    Back_EaseOut = 26,
    Back_EaseInOut = 27,
    Bounce_EaseIn = 28,
    Bounce_EaseOut = 29,
    Bounce_EaseInOut = 30,
};

// The eased value of t for the curve type; params may be null. The custom curve reads the y values
// params[1], [3], [5] and [7]; the elastic curves read their period from params[0]. An unknown type
// eases as Sine_EaseInOut.
float tweenTo(float time, TweenType type, float* params);

// Exponential ease-in-out (curve 18).
float expoEaseInOut(float time);

}  // namespace tweenfunc
}  // namespace reef
