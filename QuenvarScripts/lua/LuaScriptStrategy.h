#pragma once

#include <QuenvarScripts/ScriptStrategy.h>

#include <cstdint>

namespace qvScripts
{
    namespace lua
    {
        // Compiles a script into bytecode once, in a scratch state; environments run the bytecode.
        class QV_SCRIPTS_API LuaScriptStrategy : public ScriptStrategy
        {
        public:
            explicit LuaScriptStrategy(Script* script);
            LuaScriptStrategy(const LuaScriptStrategy&) = delete;
            LuaScriptStrategy& operator=(const LuaScriptStrategy&) = delete;
            ~LuaScriptStrategy() override;

            bool load(const qvMemory::StringView& sources) override;
            void unload() override;

            // Null while the script is not loaded.
            const unsigned char* getBytecode() const { return _bytecode; }
            int32_t getBytecodeSize() const { return _bytecodeSize; }

        private:
            unsigned char* _bytecode = nullptr;
            int32_t _bytecodeSize = 0;
        };
    }
}
