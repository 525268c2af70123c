/*
 * Constructing a RecordingGl replaces the table that gl() returns with one whose entries are
 * Recorder functions, generated from the QV_GL_ENTRY_POINTS list. A call through it appends its
 * text to calls, then goes on to the entry of the same name in behaviour, which starts as
 * defaultBehaviour() and may be changed by the test. The default handlers are plain static
 * functions, as GL function pointers carry no state, so they reach the test's fields through
 * instance(). That pointer is shared by the process, so one object should live at a time.
 */
#pragma once

// A GL entry-point table that records every call as text ("glBindTexture(3553, 1)") and answers the
// queries a back-end class makes from plain fields, so that the gles/ classes run without a GL context.

#include <QuenvarGraphics/gles/GlFunctions.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace qvTestSupport
{
    using namespace qvGraphics::gles;

    class RecordingGl
    {
    public:
        // Installs the recording table in place of the process table; the destructor puts the old one back.
        RecordingGl()
        {
            // The old table must be copied before the assignment below overwrites it, and
            // current() is set before the recording table goes in, so that no recorder can run
            // without an object to write to.
            _saved = gl();
            current() = this;
            gl() = recordingTable();
            behaviour = defaultBehaviour();
        }
        // Function pointers taken from the recording table must not be called after this, since
        // instance() then has no object to return.
        ~RecordingGl()
        {
            gl() = _saved;
            current() = nullptr;
        }
        // A copy would restore the table a second time while current() still named the first
        // object.
        RecordingGl(const RecordingGl&) = delete;
        RecordingGl& operator=(const RecordingGl&) = delete;

        // Valid between the constructor and the destructor; outside that span the pointer is null.
        static RecordingGl& instance() { return *current(); }

        // Tests build an expected call with the same function that records it, so both are
        // formatted alike. Arguments are taken by value, which turns a string literal into const
        // char* and so into quoted text. A null pointer has to be passed as nullptr, because a
        // plain 0 prints as "0" and not as "null".
        template <class... Args>
        static std::string text(const char* name, Args... args)
        {
            std::ostringstream out;
            out << name << '(';
            // The separator is empty before the first argument and ", " from then on. Without
            // arguments the fold expands to nothing and the variable goes unread, hence the
            // attribute.
            [[maybe_unused]] const char* separator = "";
            ((out << separator << argText(args), separator = ", "), ...);
            out << ')';
            return out.str();
        }

        // Stands for any non-null pointer argument in an expected call text.
        static const void* ptr()
        {
            static const int anything = 0;
            return &anything;
        }

        // The recorded calls whose text begins with the prefix, in order.
        std::vector<std::string> callsOf(const std::string& prefix) const
        {
            // A prefix without the opening bracket also matches longer names: "glBindTexture"
            // finds "glBindTextures(" too. An empty prefix matches each call.
            std::vector<std::string> found;
            for (const std::string& call : calls)
                if (call.compare(0, prefix.size(), prefix) == 0)
                    found.push_back(call);
            return found;
        }
        bool called(const std::string& call) const
        {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        }
        // An absent call gives calls.size(), which compares as later than each recorded one, so
        // check that a call is present before comparing positions.
        size_t indexOf(const std::string& call) const
        {
            return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
        }

        std::vector<std::string> calls;
        // What each call does after it is recorded; null entries do nothing and return zero.
        GlFunctions behaviour;

        // One counter serves buffers, framebuffers, samplers, textures, programs and shaders, so
        // no two objects share a name: generating two textures gives 1 and 2, and a program
        // created next is 3. It starts at 1 because GL keeps 0 for "no object".
        GLuint nextName = 1;
        // The key is the queried enum alone, so all shaders and programs give the same answer. An
        // enum missing here leaves the caller's variable untouched.
        std::map<GLenum, GLint> integers; // glGetIntegerv, glGetShaderiv and glGetProgramiv answers
        std::string versionString = "4.5 (Compatibility Profile) Mesa 22.3.6";
        std::vector<GLenum> pendingErrors;         // glGetError answers, first first
        std::string infoLog;                       // shader and program info logs
        std::vector<std::string> activeAttributes; // glGetActiveAttrib answers; location = index
        std::map<std::string, GLenum> activeAttributeTypes; // GL_FLOAT vec4 for those not listed
        std::vector<std::string> shaderSources;    // the joined pieces of each glShaderSource
        std::vector<std::vector<std::string>> shaderSourcePieces;
        size_t readBackBytes = 0; // what a test's glGetTexImage behaviour writes

    private:
        // Returns a reference so that the constructor and destructor can assign the pointer; the
        // function-local static spares the header a separate definition.
        static RecordingGl*& current()
        {
            static RecordingGl* instance = nullptr;
            return instance;
        }

        // Char pointers print as quoted text, with null looking like an empty string; other
        // pointers print as "ptr" or "null", since addresses differ from run to run. An unsigned
        // char is widened first, or the stream would write it as a character: GL_TRUE has to read
        // 1.
        template <class T>
        static std::string argText(T value)
        {
            std::ostringstream out;
            if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
                out << '"' << (value != nullptr ? value : "") << '"';
            else if constexpr (std::is_null_pointer_v<T>)
                out << "null";
            else if constexpr (std::is_pointer_v<T>)
                out << (value != nullptr ? "ptr" : "null");
            else if constexpr (std::is_same_v<T, unsigned char>)
                out << static_cast<unsigned int>(value);
            else
                out << value;
            return out.str();
        }

        // Takes the member's type out of a pointer to member, so that Recorder can be given an
        // entry and have its function pointer type split into return type and parameters.
        template <class T>
        struct MemberType;
        template <class C, class T>
        struct MemberType<T C::*>
        {
            using type = T;
        };

        template <const char* Name, auto Member, class Fn = typename MemberType<decltype(Member)>::type>
        struct Recorder;
        template <const char* Name, auto Member, class R, class... A>
        struct Recorder<Name, Member, R(QV_GL_APIENTRY*)(A...)>
        {
            // The call is recorded before its handler runs, so a handler that looks at calls finds
            // its own call last. The handler is looked up at each call, which lets a test replace
            // it midway.
            static R QV_GL_APIENTRY call(A... args)
            {
                RecordingGl& self = instance();
                self.calls.push_back(text(Name, args...));
                if (auto handler = self.behaviour.*Member)
                    return handler(args...);
                if constexpr (!std::is_void_v<R>)
                    return R{};
            }
        };

// A string literal cannot be a template argument, so each entry point gets a static array holding
// its name, which Recorder takes as Name.
#define QV_GL_RECORDER_NAME(ret, name, params) static constexpr char name##Text[] = #name;
        QV_GL_ENTRY_POINTS(QV_GL_RECORDER_NAME)
#undef QV_GL_RECORDER_NAME

        static GlFunctions recordingTable()
        {
            GlFunctions table;
#define QV_GL_RECORDER_ENTRY(ret, name, params) table.name = &Recorder<name##Text, &GlFunctions::name>::call;
            QV_GL_ENTRY_POINTS(QV_GL_RECORDER_ENTRY)
#undef QV_GL_RECORDER_ENTRY
            return table;
        }

        static void QV_GL_APIENTRY genNames(GLsizei n, GLuint* names)
        {
            for (GLsizei i = 0; i < n; ++i)
                names[i] = instance().nextName++;
        }
        static GLuint QV_GL_APIENTRY createName() { return instance().nextName++; }
        static GLuint QV_GL_APIENTRY createShader(GLenum) { return instance().nextName++; }
        // Leaving data alone for an unlisted enum means that the caller sees its own initial
        // value, not zero.
        static void QV_GL_APIENTRY queryInteger(GLenum pname, GLint* data)
        {
            auto found = instance().integers.find(pname);
            if (found != instance().integers.end())
                *data = found->second;
        }
        static void QV_GL_APIENTRY queryObjectInteger(GLuint, GLenum pname, GLint* data) { queryInteger(pname, data); }
        static const GLubyte* QV_GL_APIENTRY versionText(GLenum)
        {
            return reinterpret_cast<const GLubyte*>(instance().versionString.c_str());
        }
        // Hands out one queued error per call and then GL_NO_ERROR, so a loop that drains the
        // errors comes to an end.
        static GLenum QV_GL_APIENTRY nextError()
        {
            std::vector<GLenum>& pending = instance().pendingErrors;
            if (pending.empty())
                return GL_NO_ERROR;
            const GLenum error = pending.front();
            pending.erase(pending.begin());
            return error;
        }
        // Each piece is cut by its entry in lengths, so that array must be given and hold no
        // negative length. Pieces "a" and "bc" are kept as two strings and joined as "abc". The
        // shader name is dropped; sources are told apart by the order of the calls.
        static void QV_GL_APIENTRY keepSource(GLuint, GLsizei count, const GLchar* const* pieces, const GLint* lengths)
        {
            std::string joined;
            std::vector<std::string> kept;
            for (GLsizei i = 0; i < count; ++i)
            {
                kept.emplace_back(pieces[i], static_cast<size_t>(lengths[i]));
                joined += kept.back();
            }
            instance().shaderSources.push_back(joined);
            instance().shaderSourcePieces.push_back(kept);
        }
        // Cuts the log to leave room for the terminator, and reports a length without it: "error"
        // with a size of 4 gives min(5, 3) = 3, so "err" and a length of 3.
        static void QV_GL_APIENTRY copyInfoLog(GLuint, GLsizei size, GLsizei* length, GLchar* log)
        {
            const std::string& text = instance().infoLog;
            const size_t count = std::min(text.size(), static_cast<size_t>(size > 0 ? size - 1 : 0));
            std::memcpy(log, text.data(), count);
            log[count] = '\0';
            if (length != nullptr)
                *length = static_cast<GLsizei>(count);
        }
        // An index past the list throws std::out_of_range from at(). The size must be at least 1,
        // as one char is set aside for the terminator, and each attribute is reported with an
        // element count of 1.
        static void QV_GL_APIENTRY activeAttribute(GLuint, GLuint index, GLsizei size, GLsizei* length, GLint* count,
                                                   GLenum* type, GLchar* name)
        {
            const std::string& text = instance().activeAttributes.at(index);
            const size_t kept = std::min(text.size(), static_cast<size_t>(size - 1));
            std::memcpy(name, text.data(), kept);
            name[kept] = '\0';
            if (length != nullptr)
                *length = static_cast<GLsizei>(kept);
            *count = 1;
            const auto typed = instance().activeAttributeTypes.find(text);
            *type = typed != instance().activeAttributeTypes.end() ? typed->second : GL_FLOAT;
        }
        // The location is the position in activeAttributes, the same number that glGetActiveAttrib
        // takes as its index; an unknown name gives -1, as in GL.
        static GLint QV_GL_APIENTRY attributeLocation(GLuint, const GLchar* name)
        {
            const std::vector<std::string>& names = instance().activeAttributes;
            auto found = std::find(names.begin(), names.end(), std::string(name));
            return found == names.end() ? -1 : static_cast<GLint>(found - names.begin());
        }

        // Entries not assigned here have to be null from GlFunctions itself, because the recorder
        // tests the pointer to decide whether there is a handler.
        static GlFunctions defaultBehaviour()
        {
            GlFunctions table;
            table.glGenBuffers = table.glGenFramebuffers = table.glGenSamplers = table.glGenTextures = &genNames;
            table.glCreateProgram = &createName;
            table.glCreateShader = &createShader;
            table.glGetIntegerv = &queryInteger;
            table.glGetShaderiv = table.glGetProgramiv = &queryObjectInteger;
            table.glGetString = &versionText;
            table.glGetError = &nextError;
            table.glShaderSource = &keepSource;
            table.glGetShaderInfoLog = table.glGetProgramInfoLog = &copyInfoLog;
            table.glGetActiveAttrib = &activeAttribute;
            table.glGetAttribLocation = &attributeLocation;
            return table;
        }

        GlFunctions _saved;
    };
}
