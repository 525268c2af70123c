/*
 * Keeps the system's HLSL compiler from ending or hanging this process when it runs on Wine.
 * Elsewhere compileHlslGuarded calls the compiler directly; on Wine, a text that still indexes by
 * something other than a plain number after preprocessing is first compiled in a separate probe
 * process. If the probe returns one of its two verdicts, the compile goes on here; if it is
 * missing, dies or takes too long, the call fails with a message instead. Outcomes are kept for
 * the life of the process under a hash of the request.
 */
#include <QuenvarGraphics/winApi/HlslCompileGuard.h>

#include <QuenvarGraphics/winApi/HlslProbeRequest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qvGraphics
{
    namespace
    {
        // The probe is given this long; a compiler that takes longer is taken as one that does not come back.
        constexpr DWORD PROBE_TIMEOUT_MS = 120000;
        constexpr const char* PROBE_PROGRAM = "qvHlslProbe.exe";
        constexpr const char* COMPILER_LIBRARY = "d3dcompiler_47.dll";

        // The library is loaded but not freed, so the entry points that callers keep in statics
        // stay valid. Null when the library or the name is not found.
        template <class Function>
        Function compilerEntry(const char* name)
        {
            HMODULE module = LoadLibraryA(COMPILER_LIBRARY);
            return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                                     : nullptr;
        }

        bool runsOnWine()
        {
            // Wine's ntdll exports this function and that of Windows does not. The module is only
            // looked up, since ntdll is already loaded in every Windows process.
            HMODULE ntdll = GetModuleHandleA("ntdll.dll");
            return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
        }

        bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

        // Accepts decimal digits or 0x with hex digits, with blanks around them: " 4 " and "0x1F"
        // pass. An empty text, "0x" alone, "3u", "-1" and "1+1" do not, which at worst costs a
        // probe that was not needed.
        bool isNumber(const std::string& text)
        {
            size_t first = text.find_first_not_of(" \t\r\n");
            size_t last = text.find_last_not_of(" \t\r\n");
            if (first == std::string::npos)
                return false;
            std::string number = text.substr(first, last - first + 1);
            size_t digits = 0;
            if (number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
            {
                digits = 2;
                for (size_t i = digits; i < number.size(); ++i)
                    if (std::isxdigit(static_cast<unsigned char>(number[i])) == 0)
                        return false;
                return true;
            }
            for (char c : number)
                if (std::isdigit(static_cast<unsigned char>(c)) == 0)
                    return false;
            return true;
        }

        // The text after its preprocessing with the defines, or the text itself when it does not preprocess
        // (the compile then fails at the same place, without the assertion).
        std::string preprocessed(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines)
        {
            using Preprocess = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, ID3DBlob**,
                                                ID3DBlob**);
            // Looked up once per process; without the entry point the text is judged as it stands.
            static const Preprocess preprocess = compilerEntry<Preprocess>("D3DPreprocess");
            ID3DBlob* output = nullptr;
            ID3DBlob* errors = nullptr;
            std::string result(text, size);
            // No include handler is given, as in the compile itself. Preprocessing matters for the
            // check: with N defined as 4, "v[N]" becomes an index by a number and needs no probe.
            if (preprocess != nullptr && SUCCEEDED(preprocess(text, size, sourceName, defines, nullptr, &output, &errors)) &&
                output != nullptr)
            {
                const char* bytes = static_cast<const char*>(output->GetBufferPointer());
                size_t length = 0;
                // The blob may end in a zero byte, which must not become part of the text.
                while (length < output->GetBufferSize() && bytes[length] != '\0')
                    ++length;
                result.assign(bytes, length);
            }
            if (output != nullptr)
                output->Release();
            if (errors != nullptr)
                errors->Release();
            return result;
        }

        // One step of a chained 64-bit FNV-1a hash: the result is passed in again as the hash for
        // the next string.
        uint64_t fnv1a(uint64_t hash, const std::string& bytes)
        {
            for (unsigned char c : bytes)
                hash = (hash ^ c) * 1099511628211ull;
            // A separator, so that ("ab", "c") and ("a", "bc") differ.
            return (hash ^ 0xFFu) * 1099511628211ull;
        }

        std::string probeFolder()
        {
            // The address of a function in this code finds the module that holds it, so the probe
            // is looked for beside that module even when it is a DLL in another folder than the
            // executable. The reference count is left alone, so nothing has to be released.
            HMODULE self = nullptr;
            if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCSTR>(&hlslIndexesByAValue), &self))
                return std::string();
            char path[MAX_PATH] = {};
            const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
            // A length of MAX_PATH means that the path was cut off.
            if (length == 0 || length >= MAX_PATH)
                return std::string();
            std::string folder(path, length);
            // The slash is kept, so the program's name can be appended directly.
            const size_t slash = folder.find_last_of("\\/");
            return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        }

        // Empty when the probe answered with the compiler's own verdict; else why the text is not compiled.
        std::string probe(const HlslProbeRequest& request)
        {
            const std::string program = probeFolder() + PROBE_PROGRAM;
            if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES)
                return "its compile probe " + program + " is missing";
            char temporaryFolder[MAX_PATH] = {};
            char requestFile[MAX_PATH] = {};
            // With 0 as its number, GetTempFileNameA creates the file as well as naming it, so the
            // ways out below have to delete it.
            if (GetTempPathA(MAX_PATH, temporaryFolder) == 0 || GetTempFileNameA(temporaryFolder, "qvh", 0, requestFile) == 0)
                return "no request file could be made for its compile probe";
            {
                // The stream lives in a block of its own so that it is flushed and closed before
                // the probe opens the file.
                std::ofstream file(requestFile, std::ios::binary | std::ios::trunc);
                const std::string bytes = request.serialize();
                file.write(bytes.data(), std::streamsize(bytes.size()));
                if (!file)
                {
                    DeleteFileA(requestFile);
                    return "its compile probe's request could not be written";
                }
            }
            // Both paths are quoted because they may contain spaces; the probe accepts exactly one
            // argument, the request file.
            std::string commandLine = "\"" + program + "\" \"" + requestFile + "\"";
            STARTUPINFOA startup = {};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION process = {};
            if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                nullptr, &startup, &process))
            {
                DeleteFileA(requestFile);
                return "its compile probe " + program + " did not start";
            }
            std::string reason;
            if (WaitForSingleObject(process.hProcess, PROBE_TIMEOUT_MS) != WAIT_OBJECT_0)
            {
                // Termination is only started by this call. The wait after it makes sure that the
                // process has ended, and no longer holds the request file, before the file is
                // deleted.
                TerminateProcess(process.hProcess, 1);
                WaitForSingleObject(process.hProcess, INFINITE);
                reason = "the system's HLSL compiler did not finish it within " + std::to_string(PROBE_TIMEOUT_MS / 1000) +
                         " s in its compile probe";
            }
            else
            {
                DWORD code = 0;
                GetExitCodeProcess(process.hProcess, &code);
                // REFUSED counts as an answer too: the compiler came back, so compiling here is
                // expected to come back as well and gives the caller the real error text. Another
                // code, such as that of an access violation, becomes the reason.
                if (code != HlslProbeRequest::COMPILED && code != HlslProbeRequest::REFUSED)
                    reason = "the system's HLSL compiler ended its compile probe's process on it (exit code " +
                             std::to_string(code) + ")";
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            DeleteFileA(requestFile);
            return reason;
        }

        // Fails the way the compiler does, with a failure code and the message in an error blob.
        // The code is returned even when the caller wants no errors or no blob can be made.
        HRESULT refuse(const std::string& message, ID3DBlob** errors)
        {
            using CreateBlob = HRESULT(WINAPI*)(SIZE_T, ID3DBlob**);
            static const CreateBlob createBlob = compilerEntry<CreateBlob>("D3DCreateBlob");
            if (errors != nullptr && createBlob != nullptr && SUCCEEDED(createBlob(message.size(), errors)) && *errors != nullptr)
                std::memcpy((*errors)->GetBufferPointer(), message.data(), message.size());
            return E_FAIL;
        }
    }

    bool hlslIndexesByAValue(const std::string& text)
    {
        // Each bracket is looked at, nested ones included, as the search goes on right after the
        // opening one. In "m[0][i]" the first index is a number and the second, "i", gives true.
        for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1))
        {
            size_t before = open;
            // Blanks and tabs are skipped but line breaks are not, so an attribute such as [loop]
            // on a line of its own is not taken for an index.
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
                --before;
            if (before == 0)
                continue;
            const char previous = text[before - 1];
            // An index follows a name, another index or a closing parenthesis; after anything else
            // the bracket is passed over.
            if (!isNameCharacter(previous) && previous != ']' && previous != ')')
                continue;
            size_t depth = 1;
            size_t close = open + 1;
            // Adding size_t(-1) wraps round and so takes one away; depth is at least 1 there, as
            // the loop stops at 0.
            for (; close < text.size() && depth > 0; ++close)
                depth += text[close] == '[' ? 1 : text[close] == ']' ? size_t(-1) : 0;
            // An unclosed bracket cannot be judged and counts as an index by a value, which leads
            // to the probe.
            if (depth > 0)
                return true;
            // The loop leaves close one past the closing bracket, hence the 2: for "v[12]" open is
            // 1 and close is 5, which gives the 2 characters "12".
            if (!isNumber(text.substr(open + 1, close - open - 2)))
                return true;
        }
        return false;
    }

    HRESULT compileHlslGuarded(pD3DCompile compile, const char* text, size_t size, const char* sourceName,
                               const D3D_SHADER_MACRO* defines, const char* entryPoint, const char* target, UINT flags,
                               ID3DBlob** bytecode, ID3DBlob** errors)
    {
        if (compile == nullptr)
            return E_NOINTERFACE;
        static const bool onWine = runsOnWine();
        if (onWine && text != nullptr)
        {
            HlslProbeRequest request;
            request.text.assign(text, size);
            request.sourceName = sourceName != nullptr ? sourceName : "";
            request.entryPoint = entryPoint != nullptr ? entryPoint : "";
            request.target = target != nullptr ? target : "";
            request.flags = flags;
            // The define list ends at an entry with a null name. A null definition is turned into
            // an empty string, since std::string cannot be made from null.
            for (const D3D_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr; ++define)
                request.defines.emplace_back(define->Name, define->Definition != nullptr ? define->Definition : "");

            // The FNV-1a start value. Whatever goes into the request must go into the key too, or
            // two different compiles would share one verdict.
            uint64_t key = 14695981039346656037ull;
            key = fnv1a(fnv1a(fnv1a(fnv1a(key, request.text), request.sourceName), request.entryPoint), request.target);
            for (const auto& define : request.defines)
                key = fnv1a(fnv1a(key, define.first), define.second);
            key = fnv1a(key, std::to_string(flags));

            static std::mutex verdictsLock;
            // An empty string means that the text may be compiled here; otherwise it holds the
            // reason for refusing it. Refusals are kept as well, so a text that timed out does not
            // cost another two minutes.
            static std::unordered_map<uint64_t, std::string> verdicts;
            std::string reason;
            bool known = false;
            {
                std::lock_guard<std::mutex> lock(verdictsLock);
                auto found = verdicts.find(key);
                if (found != verdicts.end())
                {
                    known = true;
                    reason = found->second;
                }
            }
            if (!known)
            {
                // Runs without the lock, so a long probe does not hold up other compiles. Two
                // threads with the same new text may both probe it, and the later result is the
                // one kept.
                if (hlslIndexesByAValue(preprocessed(text, size, sourceName, defines)))
                    reason = probe(request);
                std::lock_guard<std::mutex> lock(verdictsLock);
                verdicts[key] = reason;
            }
            if (!reason.empty())
            {
                // The compiler is not called on this path, so the output is cleared here for
                // callers that test or release it.
                if (bytecode != nullptr)
                    *bytecode = nullptr;
                return refuse(request.sourceName + ": not compiled: it indexes an array by a value, and " + reason + ".",
                              errors);
            }
        }
        return compile(text, size, sourceName, defines, nullptr, entryPoint, target, flags, 0, bytecode, errors);
    }
}
