/*
 * Turns GL error codes into names and logs a pending error together with the operation the caller
 * names.
 */
#include <QuenvarGraphics/gles/GlesErrorChecker.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>

namespace qvGraphics::gles
{
    qvMemory::StringView GlesErrorChecker::getErrorName(GLenum error)
    {
        switch (error)
        {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        // Codes not listed above still yield a printable name, so the log message is always
        // complete.
        default:
            return "UNKNOWN";
        }
    }

    bool GlesErrorChecker::checkErrors(const qvMemory::StringView& operation)
    {
        // glGetError clears the flag it returns. An error left by an earlier, unchecked call is
        // reported under this operation's name, so checks belong directly after the calls they
        // cover.
        const GLenum error = gl().glGetError();
        if (error == GL_NO_ERROR)
            return true;
        LogManager::getInstanceRef().log(qvMemory::String("Error while doing a GL operation (") + operation +
                                             ") : " + getErrorName(error),
                                         "GlesErrorChecker");
        return false;
    }
}
