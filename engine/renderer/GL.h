// The engine's one GL header: the OpenGL ES 2.0 API and the extension entry points. Portable code
// (the renderer, the scene graph, the widgets) includes this and nothing else of GL; only the platform
// folder knows how the entry points are found (engine/platform/linux loads them through EGL).
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "renderer/GLExtensions.h"
