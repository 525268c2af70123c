/*
 * Checks how a raytracing library goes through the DXC interfaces, with fakes in place of the real
 * compiler. The fixture owns one LibraryCall: standIn installs a factory whose fake library and
 * compiler write what they are handed into that record, and the fake operation answers from the
 * same record. A test therefore calls standIn and sets the wanted answer before compile, then
 * compares the record and the returned stages with what it expects. The bytecode and error text
 * are plain strings, so nothing here depends on a real library being compiled.
 */
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>
#include <QuenvarGraphics/dx12/Dx12DxcInterfaces.h>

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // What the stand-in library compiler was asked.
    struct LibraryCall
    {
        std::string source;
        // Starts away from the 0 the test expects, so that 0 can come only from a call that really
        // passed it.
        UINT codePage = 99;
        std::wstring sourceName, entryPoint, target;
        std::vector<std::wstring> arguments;
        std::vector<std::wstring> defines;
        // Kept apart from the list, because a null array and an empty array with a count of 0 both
        // leave defines empty.
        bool definesNull = false;
        bool includeHandler = false;
        int compilations = 0;
        // How the stand-in answers.
        HRESULT status = S_OK;
        // Becomes the part of the error buffer before its first zero byte.
        std::string errors;
    };

    // Reference-counted base of the fakes. An object starts with one reference, which belongs to
    // whoever receives the pointer, and deletes itself when the count reaches 0, so it must be
    // created with new and never on the stack.
    template <class Interface>
    struct Fake : Interface
    {
        // Release deletes through this type, so the destructor must be virtual for members of the
        // derived fakes, such as the string of a FakeBlob, to be destroyed.
        virtual ~Fake() = default;
        // The interface id is ignored: any request gets this same object with one more reference,
        // which the caller has to release.
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
        {
            *object = this;
            AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
        ULONG STDMETHODCALLTYPE Release() override
        {
            // The count is copied first because the member no longer exists after the delete.
            const ULONG left = --references;
            if (left == 0)
                delete this;
            return left;
        }
        ULONG references = 1;
    };

    struct FakeBlob : Fake<IDxcBlobEncoding>
    {
        explicit FakeBlob(std::string bytes) : bytes(std::move(bytes)) {}
        LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes.data(); }
        SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes.size(); }
        HRESULT STDMETHODCALLTYPE GetEncoding(BOOL* known, UINT* codePage) override
        {
            *known = FALSE;
            *codePage = 0;
            return S_OK;
        }
        std::string bytes;
    };

    struct FakeOperation : Fake<IDxcOperationResult>
    {
        // Holds a reference to the fixture's record, not a copy, so status and errors are read at
        // the moment they are asked for.
        explicit FakeOperation(LibraryCall& call) : call(call) {}
        HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) override
        {
            *status = call.status;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetResult(IDxcBlob** result) override
        {
            *result = new FakeBlob("DXBC library");
            return S_OK;
        }
        // Text follows the zero byte on purpose: a reader that takes the whole buffer size instead
        // of stopping at the zero gets a longer message than the failure test accepts.
        HRESULT STDMETHODCALLTYPE GetErrorBuffer(IDxcBlobEncoding** errors) override
        {
            *errors = new FakeBlob(call.errors + std::string(1, '\0') + "after the zero");
            return S_OK;
        }
        LibraryCall& call;
    };

    struct FakeIncludes : Fake<IDxcIncludeHandler>
    {
        HRESULT STDMETHODCALLTYPE LoadSource(LPCWSTR, IDxcBlob**) override { return E_FAIL; }
    };

    // Implements just the two creations the compilation uses, a blob from pinned text and an
    // include handler; the rest answer E_NOTIMPL.
    struct FakeLibrary : Fake<IDxcLibrary>
    {
        explicit FakeLibrary(LibraryCall& call) : call(call) {}
        HRESULT STDMETHODCALLTYPE SetMalloc(IUnknown*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CreateBlobFromBlob(IDxcBlob*, UINT, UINT, IDxcBlob**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CreateBlobFromFile(LPCWSTR, UINT*, IDxcBlobEncoding**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingFromPinned(LPCVOID text, UINT size, UINT codePage,
                                                                   IDxcBlobEncoding** blob) override
        {
            // Copied by the given size, not up to a terminator, so a wrong size shows up as a
            // wrong source.
            call.source.assign(static_cast<const char*>(text), size);
            call.codePage = codePage;
            *blob = new FakeBlob(call.source);
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingOnHeapCopy(LPCVOID, UINT, UINT, IDxcBlobEncoding**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CreateBlobWithEncodingOnMalloc(LPCVOID, IUnknown*, UINT, UINT, IDxcBlobEncoding**) override
        {
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE CreateIncludeHandler(IDxcIncludeHandler** handler) override
        {
            *handler = new FakeIncludes();
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE CreateStreamFromBlobReadOnly(IDxcBlob*, IUnknown**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetBlobAsUtf8(IDxcBlob*, IDxcBlobEncoding**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetBlobAsUtf16(IDxcBlob*, IDxcBlobEncoding**) override { return E_NOTIMPL; }
        LibraryCall& call;
    };

    struct FakeCompiler : Fake<IDxcCompiler>
    {
        explicit FakeCompiler(LibraryCall& call) : call(call) {}
        // Records the request and succeeds even when the compilation is meant to fail, since that
        // outcome is told by the operation's status. The source blob is ignored because the
        // library fake has already recorded its text. The three names go straight into wide
        // strings and so must not be null: a library's missing entry point has to arrive as an
        // empty string.
        HRESULT STDMETHODCALLTYPE Compile(IDxcBlob*, LPCWSTR sourceName, LPCWSTR entryPoint, LPCWSTR target, LPCWSTR* arguments,
                                          UINT argumentCount, const DxcDefine* defines, UINT defineCount,
                                          IDxcIncludeHandler* includes, IDxcOperationResult** result) override
        {
            ++call.compilations;
            call.sourceName = sourceName;
            call.entryPoint = entryPoint;
            call.target = target;
            call.arguments.assign(arguments, arguments + argumentCount);
            call.definesNull = defines == nullptr;
            // Each define is joined, so MAX_BOUNCES with value 2 is stored as "MAX_BOUNCES=2".
            // They are appended, so a second compilation needs a fresh record or it would show the
            // defines of both.
            for (UINT i = 0; i < defineCount; ++i)
                call.defines.push_back(std::wstring(defines[i].Name) + L"=" + defines[i].Value);
            call.includeHandler = includes != nullptr;
            *result = new FakeOperation(call);
            return S_OK;
        }
        LibraryCall& call;
    };

    class Dx12LibraryCompilationTest : public Dx12ProgramTest
    {
    protected:
        void standIn()
        {
            // The cast to the exact interface comes before the pointer turns into void*, because
            // the receiver reads it back as that interface without a conversion.
            dx12HlslCompilerSeams().createDxcInstance = [this](REFCLSID classId, REFIID, void** instance) -> HRESULT {
                if (IsEqualCLSID(classId, CLSID_DxcCompiler))
                    *instance = static_cast<IDxcCompiler*>(new FakeCompiler(call));
                else if (IsEqualCLSID(classId, CLSID_DxcLibrary))
                    *instance = static_cast<IDxcLibrary*>(new FakeLibrary(call));
                else
                    return E_NOINTERFACE;
                return S_OK;
            };
        }

        // The dialect flag alone differs between callers; it decides whether the keyword prelude
        // and macros are added.
        Dx12CompiledStages compile(const ProgramSourcesHolder& holder, bool dialect, dx11::HlslCompilationResult& result)
        {
            Dx12HlslSettings settings;
            settings.name = "Library";
            settings.crossCompilerDefines = dialect;
            settings.profile = PROFILE_SM_5_0;
            return compileDx12Stages(holder, settings, result);
        }

        LibraryCall call;
    };

    const char* const librarySource = "[shader(\"raygeneration\")] void raygen_main() {}\n";

    TEST_F(Dx12LibraryCompilationTest, TheLibraryCompilerGetsTheSourceTargetArgumentsAndDefines)
    {
        standIn();
        ProgramSourcesHolder holder;
        holder.setRaytracingMemory(librarySource);
        holder.addDefineMacroRaytracing("MAX_BOUNCES", "2");
        dx11::HlslCompilationResult result;
        Dx12CompiledStages stages = compile(holder, true, result);
        ASSERT_TRUE(result.success) << result.message.getData();
        ASSERT_NE(stages.bytecodes[RAYTRACING_SHADER], nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(stages.bytecodes[RAYTRACING_SHADER]->GetBufferPointer()),
                              stages.bytecodes[RAYTRACING_SHADER]->GetBufferSize()),
                  "DXBC library");
        // The remaining slots must stay null: a holder with just a library yields just a library.
        for (unsigned int stage = 0; stage < RAYTRACING_SHADER; ++stage)
            EXPECT_EQ(stages.bytecodes[stage], nullptr);
        EXPECT_TRUE(calls.empty()); // the shader compiler is not asked

        EXPECT_EQ(call.compilations, 1);
        // The stage's name is passed on, not the "Library" given in the settings.
        EXPECT_EQ(call.sourceName, L"Raytracing");
        EXPECT_EQ(call.entryPoint, L"");
        EXPECT_EQ(call.target, L"lib_6_3");
        EXPECT_EQ(call.arguments, (std::vector<std::wstring>{L"-auto-binding-space", L"0", L"-Zpr"}));
        EXPECT_EQ(call.codePage, 0u);
        EXPECT_TRUE(call.includeHandler);
        // The library's own defines, then the keywords; no marker of the shader compiler's dialect.
        ASSERT_EQ(call.defines.size(), 1 + dx11::HLSL_KEYWORD_MACRO_COUNT);
        // The single define of the holder takes index 0, so the keyword macros begin at index 1.
        EXPECT_EQ(call.defines[0], L"MAX_BOUNCES=2");
        EXPECT_EQ(call.defines[1], L"qvBool2=bool2");
        EXPECT_EQ(call.defines.back(), L"qvLerp=lerp");
        const std::string prelude(dx11::hlslCrossCompilerPrelude, dx11::hlslCrossCompilerPreludeLength());
        EXPECT_EQ(call.source, prelude + librarySource);

        // Without the switch or defines: the source alone and no define array.
        call = LibraryCall();
        ProgramSourcesHolder plain;
        plain.setRaytracingMemory(librarySource);
        compile(plain, false, result);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(call.source, librarySource);
        EXPECT_TRUE(call.definesNull);
        EXPECT_TRUE(call.defines.empty());
    }

    TEST_F(Dx12LibraryCompilationTest, AFailedLibraryGivesItsStageAndTheCompilersTextAndDropsTheOtherStages)
    {
        standIn();
        // Only the operation reports this failure; Compile itself still returns S_OK.
        call.status = E_FAIL;
        call.errors = "Raytracing:1:1: error: no such thing";
        ProgramSourcesHolder holder = sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel);
        holder.setRaytracingMemory(librarySource);
        dx11::HlslCompilationResult result;
        Dx12CompiledStages stages = compile(holder, false, result);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.stage, RAYTRACING_SHADER);
        EXPECT_EQ(std::string(result.message.getData(), result.message.getSize()), call.errors);
        // The vertex and pixel stages did reach the shader compiler, one call each, before the
        // library failed.
        EXPECT_EQ(calls.size(), 2u);
        // That includes the vertex and pixel slots, so a failed program never comes back half
        // filled.
        for (const ComPtr<ID3DBlob>& bytecode : stages.bytecodes)
            EXPECT_EQ(bytecode, nullptr);
    }
}
