#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <d3dcompiler.h>

#include <string>

namespace qvGraphics
{
    // Wine's HLSL compiler ends the whole process (an assertion, exit code 3) on some texts that index an
    // array by a value rather than a number. Under Wine, a text that indexes by anything but a number (after
    // its preprocessing) is first compiled by the compile probe program beside the renderer library; only when
    // the probe came back with an answer of the compiler's own is the text compiled here. Otherwise the
    // compilation fails with E_FAIL and an error text that names the source and says why. Elsewhere, and for
    // every other text, this is the compiler's own call. Each verdict is kept for the life of the process.
    QV_GRAPHICS_API HRESULT compileHlslGuarded(pD3DCompile compile, const char* text, size_t size, const char* sourceName,
                                               const D3D_SHADER_MACRO* defines, const char* entryPoint, const char* target,
                                               UINT flags, ID3DBlob** bytecode, ID3DBlob** errors);

    // Whether the text indexes anything by an expression other than a decimal or hexadecimal number: the
    // brackets after a name, a closing bracket or a closing parenthesis (attributes, which open a line or
    // follow a statement's end, are not indexing).
    QV_GRAPHICS_API bool hlslIndexesByAValue(const std::string& text);
}
