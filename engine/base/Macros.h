// Small macros shared by the whole engine.
#pragma once

// Marks printf-style functions so that the compiler checks their format strings.
#define REEF_FORMAT_PRINTF(formatPos, argPos) __attribute__((format(printf, formatPos, argPos)))

#define REEF_SAFE_RELEASE(p) \
    do {                     \
        if (p) {             \
            (p)->release();  \
        }                    \
    } while (0)

#define REEF_SAFE_RELEASE_NULL(p) \
    do {                          \
        if (p) {                  \
            (p)->release();       \
            (p) = nullptr;        \
        }                         \
    } while (0)

#define REEF_SAFE_RETAIN(p) \
    do {                    \
        if (p) {            \
            (p)->retain();  \
        }                   \
    } while (0)

#define REEF_SAFE_DELETE(p) \
    do {                    \
        delete (p);         \
        (p) = nullptr;      \
    } while (0)

#define REEF_SAFE_DELETE_ARRAY(p) \
    do {                          \
        delete[] (p);             \
        (p) = nullptr;            \
    } while (0)

// Two-phase factory: allocate without throwing, run init(), autorelease or delete.
#define REEF_CREATE_FUNC(Type)                 \
    static Type* create()                      \
    {                                          \
        Type* obj = new (std::nothrow) Type(); \
        if (obj && obj->init()) {              \
            obj->autorelease();                \
            return obj;                        \
        }                                      \
        delete obj;                            \
        return nullptr;                        \
    }

#define REEF_DISALLOW_COPY_AND_ASSIGN(Type) \
    Type(const Type&) = delete;             \
    Type& operator=(const Type&) = delete;

// Floating-point tolerances used by the comparisons of vectors, sizes and rectangles.
#define REEF_FLT_EPSILON 1.192092896e-07F
#define REEF_MATH_TOLERANCE 2e-37f
