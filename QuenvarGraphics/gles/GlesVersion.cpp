/*
 * Turns the GL_VERSION text of the current context into an ordered enum value, and that value into
 * a short name for the log. detectGlVersion asks the driver and hands the text to parseGlVersion,
 * which reads the numbers on both sides of the first dot. A text without a dot is logged and taken
 * as 3.0 instead of being reported as a failure.
 */
#include <QuenvarGraphics/gles/GlesVersion.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>

#include <cstdlib>
#include <string>

namespace qvGraphics::gles
{
    qvMemory::StringView glVersionToString(GLES_VERSION version)
    {
        // In the order of the enum, whose values start at 1: GL_VERSION_3_3 is 6 and reads
        // texts[5]. A value added to the enum needs its text at the matching place.
        static const char* const texts[] = {"GL 1.X", "GL 2.X", "GL 3.0", "GL 3.1",    "GL 3.2",
                                            "GL 3.3", "GL 4.0", "GL 4.1", "GL 4.2",    "GL 4.3",
                                            "GL 4.4", "GL 4.5", "GL 4.6", "WEBGL 1.0", "WEBGL 2.0"};
        if (version < GL_VERSION_1_X || version > WEBGL_VERSION_2_0)
            return "UNKNOWN";
        return texts[version - 1];
    }

    GLES_VERSION parseGlVersion(const char* versionString)
    {
        const std::string text = versionString != nullptr ? versionString : "";
        const size_t dot = text.find('.');
        if (dot == std::string::npos)
        {
            LogManager::getInstanceRef().log(
                ("Could not find GL version from '" + text + "', defaulting to 3.0.").c_str(), "GlesRenderer");
            return GL_VERSION_3_0;
        }
        // The major number starts after the last space before the dot, which skips leading words:
        // in "OpenGL ES 3.2 Mesa" the dot is at 11 and the space at 9, giving "3" and "2".
        const size_t space = text.rfind(' ', dot);
        const size_t majorBegin = space == std::string::npos ? 0 : space + 1;
        size_t minorEnd = text.find_first_of(" .", dot + 1);
        if (minorEnd == std::string::npos)
            minorEnd = text.size();
        const int major = std::atoi(text.substr(majorBegin, dot - majorBegin).c_str());
        const int minor = std::atoi(text.substr(dot + 1, minorEnd - dot - 1).c_str());

        // Minors are consecutive in the enum, so 4.6 becomes 7 + 6 = 13; an unlisted minor such as
        // 4.9 falls back to 4.0.
        GLES_VERSION version = GL_VERSION_1_X;
        if (major == 2)
            version = GL_VERSION_2_X;
        else if (major == 3)
            version = minor >= 1 && minor <= 3 ? static_cast<GLES_VERSION>(GL_VERSION_3_0 + minor) : GL_VERSION_3_0;
        else if (major == 4)
            version = minor >= 1 && minor <= 6 ? static_cast<GLES_VERSION>(GL_VERSION_4_0 + minor) : GL_VERSION_4_0;

        LogManager::getInstanceRef().log(qvMemory::String("Found version ") + glVersionToString(version) + " (" +
                                             text.c_str() + ").",
                                         "GlesRenderer");
        return version;
    }

    GLES_VERSION detectGlVersion()
    {
        return parseGlVersion(reinterpret_cast<const char*>(gl().glGetString(GL_VERSION)));
    }
}
