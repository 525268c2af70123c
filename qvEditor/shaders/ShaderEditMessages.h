#pragma once

// The shader panel's edits of one shader, each a request to the graphics thread whose reply brings the
// shader's description in step.
#include <qvEditor/shaders/ShaderBindingMessages.h>
#include <qvEditor/shaders/ShaderPassSlotValues.h>
#include <qvEditor/shaders/ShaderSettingMessages.h>
#include <qvEditor/shaders/ShaderSlotMessages.h>
