#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // Outcome of a program's last compilation, as its back-end reported it. Until the first compilation the
    // message is empty and the flag and stage mean nothing yet.
    class QV_GRAPHICS_API ProgramCompilationResult
    {
    public:
        bool getSuccess() const { return _success; }
        // The failed stage's compiler output or the back-end's refusal; empty after a success.
        qvMemory::StringView getErrorMessage() const { return _errorMessage; }
        SHADER_TYPE getStage() const { return _stage; }

        void setSuccess(bool success) { _success = success; }
        void setErrorMessage(const qvMemory::StringView& message) { _errorMessage = message; }
        void setStage(SHADER_TYPE stage) { _stage = stage; }

    private:
        qvMemory::String _errorMessage;
        SHADER_TYPE _stage = VERTEX_SHADER;
        bool _success = false;
    };
}
