/*
 * Declares the COM interfaces through which shader source is compiled and the result inspected.
 * The library wraps source text in a blob, the compiler turns that blob into an operation result,
 * and the result yields either the compiled blob or the error text. The compiled container can
 * then be loaded into the reflection interface to look up its parts. These are binary contracts
 * with a DLL, so method order, signatures and calling convention must not change.
 */
#pragma once

// The few interfaces of the library compiler (dxcompiler.dll) this back-end calls. The library ships no
// declarations here, so they are declared in its published layout: the methods in their table order, only
// the ones called given real parameter types.
#include <QuenvarGraphics/dx12/Dx12Api.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Passed to Compile as an array with a count, so the field order and size are part of the
        // contract. For FOO=1, Name is FOO and Value is 1. The strings are borrowed and must live
        // through the call.
        struct DxcDefine
        {
            LPCWSTR Name;
            LPCWSTR Value;
        };

        // The three methods of IUnknown take slots 0 to 2, so the pointer getter is slot 3 and the
        // size getter slot 4. Adding a virtual destructor would shift them; lifetime goes through
        // AddRef and Release.
        struct IDxcBlob : public IUnknown
        {
            virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
            // The size is in bytes, not characters, which matters when the blob holds UTF-16 text.
            virtual SIZE_T STDMETHODCALLTYPE GetBufferSize() = 0;
        };

        // Extends the blob's table, so GetEncoding takes slot 5.
        struct IDxcBlobEncoding : public IDxcBlob
        {
            virtual HRESULT STDMETHODCALLTYPE GetEncoding(BOOL* known, UINT* codePage) = 0;
        };

        struct IDxcIncludeHandler : public IUnknown
        {
            // The compiler calls this for an include it meets. The blob is returned with a
            // reference that the compiler then owns.
            virtual HRESULT STDMETHODCALLTYPE LoadSource(LPCWSTR fileName, IDxcBlob** source) = 0;
        };

        struct IDxcOperationResult : public IUnknown
        {
            // Two results are in play: the return value tells whether the query worked, while the
            // value written through the pointer tells whether the compilation did.
            virtual HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetResult(IDxcBlob** result) = 0;
            // The text can hold warnings even when compilation succeeded.
            virtual HRESULT STDMETHODCALLTYPE GetErrorBuffer(IDxcBlobEncoding** errors) = 0;
        };

        struct IDxcLibrary : public IUnknown
        {
            // Declared with IUnknown in place of the real allocator interface. A pointer has the
            // same size either way, so the slot stays right, but the true type is needed before
            // calling it.
            virtual HRESULT STDMETHODCALLTYPE SetMalloc(IUnknown* malloc) = 0;
            virtual HRESULT STDMETHODCALLTYPE CreateBlobFromBlob(IDxcBlob* blob, UINT offset, UINT length, IDxcBlob** result) = 0;
            virtual HRESULT STDMETHODCALLTYPE CreateBlobFromFile(LPCWSTR fileName, UINT* codePage, IDxcBlobEncoding** blob) = 0;
            // Slot 6 of the table; dropping any unused method above would send this call to a
            // different function. The blob refers to the caller's text without copying it, so the
            // text must outlive the blob.
            virtual HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingFromPinned(LPCVOID text, UINT size, UINT codePage,
                                                                               IDxcBlobEncoding** blob) = 0;
            // Copies the text, so the caller's buffer may go once the call returns.
            virtual HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingOnHeapCopy(LPCVOID text, UINT size, UINT codePage,
                                                                               IDxcBlobEncoding** blob) = 0;
            virtual HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingOnMalloc(LPCVOID text, IUnknown* malloc, UINT size,
                                                                             UINT codePage, IDxcBlobEncoding** blob) = 0;
            virtual HRESULT STDMETHODCALLTYPE CreateIncludeHandler(IDxcIncludeHandler** handler) = 0;
            virtual HRESULT STDMETHODCALLTYPE CreateStreamFromBlobReadOnly(IDxcBlob* blob, IUnknown** stream) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetBlobAsUtf8(IDxcBlob* blob, IDxcBlobEncoding** result) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetBlobAsUtf16(IDxcBlob* blob, IDxcBlobEncoding** result) = 0;
        };

        struct IDxcCompiler : public IUnknown
        {
            // A success code here means only that the compiler ran. A shader with errors still
            // produces a result object, so its GetStatus must be read before its output is used.
            virtual HRESULT STDMETHODCALLTYPE Compile(IDxcBlob* source, LPCWSTR sourceName, LPCWSTR entryPoint, LPCWSTR target,
                                                      LPCWSTR* arguments, UINT argumentCount, const DxcDefine* defines,
                                                      UINT defineCount, IDxcIncludeHandler* includes,
                                                      IDxcOperationResult** result) = 0;
        };

        struct IDxcContainerReflection : public IUnknown
        {
            // Must succeed before the other methods are used, since they all query the loaded
            // container.
            virtual HRESULT STDMETHODCALLTYPE Load(IDxcBlob* container) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetPartCount(UINT* count) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetPartKind(UINT index, UINT* kind) = 0;
            virtual HRESULT STDMETHODCALLTYPE GetPartContent(UINT index, IDxcBlob** content) = 0;
            // Writes the index that GetPartContent and GetPartReflection take, and fails when the
            // container has no part of that kind.
            virtual HRESULT STDMETHODCALLTYPE FindFirstPartKind(UINT kind, UINT* index) = 0;
            // Works like QueryInterface: the identifier must match the pointer type behind the
            // void**, and the caller releases what comes back.
            virtual HRESULT STDMETHODCALLTYPE GetPartReflection(UINT index, REFIID interfaceId, void** reflection) = 0;
        };

        // The compiler, library and container-reflection classes.
        constexpr CLSID CLSID_DxcCompiler = {0x73e22d93, 0xe6ce, 0x47f3, {0xb5, 0xbf, 0xf0, 0x66, 0x4f, 0x39, 0xc1, 0xb0}};
        constexpr CLSID CLSID_DxcLibrary = {0x6245d6af, 0x66e0, 0x48fd, {0x80, 0xb4, 0x4d, 0x27, 0x17, 0x96, 0x74, 0x8c}};
        constexpr CLSID CLSID_DxcContainerReflection = {0xb9f54489, 0x55b8, 0x400c, {0xba, 0x3a, 0x16, 0x75, 0xe4, 0x72, 0x8b, 0x91}};
    }
}

// Makes __uuidof (and so IID_PPV_ARGS) answer each interface's identifier.
__CRT_UUID_DECL(qvGraphics::dx12::IDxcBlob, 0x8BA5FB08, 0x5195, 0x40e2, 0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcBlobEncoding, 0x7241d424, 0x2646, 0x4191, 0x97, 0xc0, 0x98, 0xe9, 0x6e, 0x42, 0xfc, 0x68)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcIncludeHandler, 0x7f61fc7d, 0x950d, 0x467f, 0xb3, 0xe3, 0x3c, 0x02, 0xfb, 0x49, 0x18, 0x7c)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcOperationResult, 0xCEDB484A, 0xD4E9, 0x445A, 0xB9, 0x91, 0xCA, 0x21, 0xCA, 0x15, 0x7D, 0xC2)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcLibrary, 0xe5204dc7, 0xd18c, 0x4c3c, 0xbd, 0xfb, 0x85, 0x16, 0x73, 0x98, 0x0f, 0xe7)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcCompiler, 0x8c210bf3, 0x011f, 0x4422, 0x8d, 0x70, 0x6f, 0x9a, 0xcb, 0x8d, 0xb6, 0x17)
__CRT_UUID_DECL(qvGraphics::dx12::IDxcContainerReflection, 0xd2c21b26, 0x8350, 0x4bdc, 0x97, 0x6a, 0x33, 0x1c, 0xe6, 0xf4, 0xc5, 0x4c)
