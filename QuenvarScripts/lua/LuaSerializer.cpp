/*
 * Turns a Lua value into a flat buffer of tagged records and rebuilds it, possibly in another
 * state of the same process. Writing takes two passes: valueSize measures the value and detects
 * failure, then writeValue fills a buffer of that size, so the two must agree byte for byte.
 * Reading checks lengths against the remaining bytes. Functions cross as bytecode and objects not
 * held by value as raw addresses, so tables behind one mutex remember what was written; read()
 * accepts just those, and a forwarded ownership goes to the first reader that claims it.
 */
#include <QuenvarScripts/KeyedDigest.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>
#include <QuenvarScripts/lua/LuaScriptObjectInterpreterReference.h>
#include <QuenvarScripts/lua/LuaSerializer.h>
#include <QuenvarScripts/lua/LuaUserType.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            // Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, and 8 gives 8. Records are
            // padded so that the next tag starts at a multiple of 4 from the buffer's start.
            size_t pad4(size_t value)
            {
                return (value + 3) & ~static_cast<size_t>(3);
            }

            // Every object pointer this process wrote, and whether its ownership still waits for a reader.
            std::mutex& writtenMutex()
            {
                static std::mutex mutex;
                return mutex;
            }

            std::unordered_map<void*, bool>& writtenObjects()
            {
                static std::unordered_map<void*, bool> objects;
                return objects;
            }

            // Set once any object pointer was written: until then a finalised object has nothing to forget.
            std::atomic<bool> anyWritten{false};

            void noteWritten(void* object, bool ownershipForwarded)
            {
                std::lock_guard<std::mutex> lock(writtenMutex());
                // Set before the entry is made and under the lock. A forgetObject that reads true
                // goes on to wait for the lock, and so finds the entry.
                anyWritten.store(true, std::memory_order_release);
                bool& pending = writtenObjects()[object];
                // A pending ownership is not withdrawn by a later write. When one table holds the
                // same owned object twice, the first record forwards it and clears the block's
                // owned flag, so the second arrives here with false; the entry must still read
                // true for the reader.
                pending = pending || ownershipForwarded;
            }

            // False for a pointer this process never wrote; owned tells whether the reader takes ownership.
            bool claimWritten(void* object, bool ownershipWanted, bool& owned)
            {
                std::lock_guard<std::mutex> lock(writtenMutex());
                auto found = writtenObjects().find(object);
                if (found == writtenObjects().end())
                    return false;
                // The first reader that wants a pending ownership gets it and clears the flag; the
                // next read of the same record gets owned = false. The entry itself stays, so a
                // buffer can be read more than once.
                owned = ownershipWanted && found->second;
                if (owned)
                    found->second = false;
                return true;
            }

            // Keyed digests of every function chunk this process wrote. The bytecode loader trusts the sizes
            // a chunk declares, so only bytes the writer produced may reach it.
            std::unordered_set<uint64_t>& writtenChunks()
            {
                static std::unordered_set<uint64_t> chunks;
                return chunks;
            }

            void noteChunkWritten(const unsigned char* chunk, size_t size)
            {
                // Hashed before the lock is taken, to hold it for the insertion alone. The digest
                // stays for the life of the process, so one buffer can be read repeatedly.
                const uint64_t digest = KeyedDigest::computeWithProcessKey(chunk, size);
                std::lock_guard<std::mutex> lock(writtenMutex());
                writtenChunks().insert(digest);
            }

            bool isChunkWritten(const unsigned char* chunk, size_t size)
            {
                const uint64_t digest = KeyedDigest::computeWithProcessKey(chunk, size);
                std::lock_guard<std::mutex> lock(writtenMutex());
                return writtenChunks().count(digest) != 0;
            }

            // ---- writing ----

            struct Writer
            {
                lua_State* state;
                bool forward;
                // Write cursor, null during the measuring pass; it moves forward by the size of
                // each record.
                unsigned char* out;
                // Tables open on the way down to the current one, outermost first. The measuring
                // pass uses it to find cycles and to limit the depth.
                std::vector<const void*> path;
                // Raised by the measuring pass alone; once set, the sizes are meaningless and the
                // writing pass must not start.
                bool failed = false;
            };

            // Decides which values get a record. Functions, nil, threads and light userdata give
            // false: inside a table their entries are left out, key included, and write() handles
            // a top level function on its own.
            bool isWritable(lua_State* state, int index)
            {
                switch (lua_type(state, index))
                {
                    case LUA_TBOOLEAN:
                    case LUA_TNUMBER:
                    case LUA_TSTRING:
                    case LUA_TTABLE:
                        return true;
                    case LUA_TUSERDATA:
                        return isUserObjectBlock(state, index);
                    default:
                        return false;
                }
            }

            // The "__name" of a block's metatable; null without one. Read raw: a metamethod could answer the
            // measuring and the writing pass differently.
            const char* blockTypeName(lua_State* state, int index, size_t& size)
            {
                size = 0;
                if (lua_getmetatable(state, index) == 0)
                    return nullptr;
                lua_pushstring(state, "__name");
                lua_rawget(state, -2);
                const char* name = lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &size) : nullptr;
                // The name stays alive in the metatable, which the block keeps.
                lua_pop(state, 2);
                return name;
            }

            // The size of the value a block holds in its own bytes, 0 for a block that holds an address.
            size_t heldValueSize(lua_State* state, int index)
            {
                const auto* block = static_cast<const UserObjectBlock*>(lua_touserdata(state, index));
                if (block->held == HOLDS_ADDRESS || block->object == nullptr)
                    return 0;
                const LuaUserType* type = LuaUserType::valueTypeOfObject(state, index);
                return type != nullptr ? type->_valueSize : 0;
            }

            size_t userObjectSize(lua_State* state, int index)
            {
                size_t size = 0;
                const bool named = blockTypeName(state, index, size) != nullptr;
                const size_t value = named ? heldValueSize(state, index) : 0;
                // The name is padded like a text record, and 4 more bytes cover what stands in
                // front of it. Type name "Vec" with a 12-byte value takes pad4(3 + 2) + 4 + 12 =
                // 24 bytes. A pointer record for the same name takes 8 + 12 = 20, the 12 being
                // those 4 bytes and 8 reserved for the address; without a name it is 12.
                if (value != 0)
                    return pad4(size + 2) + 4 + pad4(value);
                return named ? pad4(size + 2) + 12 : 12;
            }

            // Inside a table a text is written up to its first NUL: the reader steps over a record by the
            // length it reads back, so bytes after a NUL would be taken for the following records.
            size_t textLength(const char* text, size_t size, bool inTable)
            {
                if (!inTable || size == 0)
                    return size;
                // The text "ab", NUL, "cd" has size 5 and is cut to 2 inside a table.
                const void* nul = std::memchr(text, 0, size);
                return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
            }

            size_t stringSize(lua_State* state, int index, bool inTable)
            {
                size_t size = 0;
                const char* text = lua_tolstring(state, index, &size);
                // Tag, text and closing NUL: "hello" takes pad4(5 + 2) = 8 bytes.
                return pad4(textLength(text, size, inTable) + 2);
            }

            size_t valueSize(Writer& writer, int index, bool inTable);

            size_t tableSize(Writer& writer, int index)
            {
                lua_State* state = writer.state;
                const void* table = lua_topointer(state, index);
                // Compares against the tables still open, not those already finished, so a table
                // that contains itself fails, while a table reached twice side by side is written
                // twice and read back as two tables.
                for (const void* open : writer.path)
                    if (open == table)
                        writer.failed = true;
                // The depth limit matches the one in readTable: the outermost table is measured
                // with an empty path and read at depth 0. The reserved slots hold the key, the
                // value and the key's copy at each level; writeTable walks the same levels and
                // does not reserve again.
                if (writer.failed || writer.path.size() >= static_cast<size_t>(LuaSerializer::MAX_DEPTH) ||
                    !lua_checkstack(state, 4))
                {
                    writer.failed = true;
                    return 0;
                }
                writer.path.push_back(table);
                // 4 bytes for '{' and 4 for '}'. The table { x = 1 } comes to 8 + pad4(1 + 2) + 12
                // = 24.
                size_t size = 8;
                lua_pushnil(state);
                // index must be absolute, as it is used while keys and values lie above the table.
                // lua_next reads the table raw, so metamethods such as __pairs do not change what
                // the two passes see.
                while (!writer.failed && lua_next(state, index) != 0)
                {
                    const int value = lua_gettop(state);
                    if (isWritable(state, value))
                    {
                        if (lua_type(state, value - 1) == LUA_TNUMBER)
                        {
                            size += 12;
                        }
                        else
                        {
                            lua_pushvalue(state, value - 1);
                            // A key that is neither number nor string counts as a key record
                            // without text, 4 bytes, which matches what writeTable emits for it.
                            size += lua_type(state, -1) == LUA_TSTRING ? stringSize(state, -1, true) : 4;
                            lua_pop(state, 1);
                        }
                        size += valueSize(writer, value, true);
                    }
                    lua_pop(state, 1);
                }
                // After a nested failure the loop stops before lua_next could consume the key, so
                // it is still on the stack. A walk that ends normally has had its last key popped
                // by lua_next.
                if (writer.failed)
                    lua_pop(state, 1);
                writer.path.pop_back();
                return size;
            }

            size_t valueSize(Writer& writer, int index, bool inTable)
            {
                switch (lua_type(writer.state, index))
                {
                    case LUA_TBOOLEAN:
                        return 4;
                    case LUA_TNUMBER:
                        return 12;
                    case LUA_TSTRING:
                        return stringSize(writer.state, index, inTable);
                    case LUA_TTABLE:
                        return tableSize(writer, index);
                    default:
                        return userObjectSize(writer.state, index);
                }
            }

            void writeNumber(Writer& writer, char tag, double number)
            {
                writer.out[0] = static_cast<unsigned char>(tag);
                // The double sits at offset 4 and may not be aligned for direct access, hence
                // memcpy instead of a cast. Bytes 1 to 3 are padding.
                std::memcpy(writer.out + 4, &number, sizeof(double));
                writer.out += 12;
            }

            void writeText(Writer& writer, char tag, const char* text, size_t size)
            {
                writer.out[0] = static_cast<unsigned char>(tag);
                if (size != 0)
                    std::memcpy(writer.out + 1, text, size);
                // The NUL lets findText recover the length, which is not stored. size must be what
                // textLength gave in the measuring pass, or the cursor would leave the buffer.
                writer.out[1 + size] = 0;
                writer.out += pad4(size + 2);
            }

            void writeUserObject(Writer& writer, int index)
            {
                auto* block = static_cast<UserObjectBlock*>(lua_touserdata(writer.state, index));
                const bool forwarded = writer.forward && block->owned == 1;
                size_t size = 0;
                const char* name = blockTypeName(writer.state, index, size);
                unsigned char* record = writer.out;
                // A value held in the block crosses as its bytes: the reader gets a copy of its own, which no
                // collection on the writer's side can take away.
                const size_t value = name != nullptr ? heldValueSize(writer.state, index) : 0;
                if (value != 0)
                {
                    record[0] = 'v';
                    // The size takes one byte, and readValueObject treats 0 as malformed, so a
                    // value type must lie between 1 and 255 bytes.
                    record[1] = static_cast<unsigned char>(value);
                    // The name follows an 's', so it has the layout of a text record beginning at
                    // byte 2. For "Vec" the name fills bytes 3 to 5, the NUL is byte 6 and the
                    // value starts at pad4(3 + 2) + 4 = 12.
                    record[2] = 's';
                    if (size != 0)
                        std::memcpy(record + 3, name, size);
                    record[3 + size] = 0;
                    const size_t valueOffset = pad4(size + 2) + 4;
                    std::memcpy(record + valueOffset, block->object, value);
                    writer.out += valueOffset + pad4(value);
                    return;
                }
                record[0] = 'u';
                size_t pointerOffset = 4;
                if (name != nullptr)
                {
                    record[1] = forwarded ? 1 : 0;
                    record[2] = 's';
                    if (size != 0)
                        std::memcpy(record + 3, name, size);
                    record[3 + size] = 0;
                    pointerOffset = pad4(size + 2) + 4;
                }
                std::memcpy(record + pointerOffset, &block->object, sizeof(void*));
                // Eight bytes are reserved for the address whatever sizeof(void*) is, which keeps
                // the record size the same on 32-bit and 64-bit builds.
                writer.out += pointerOffset + 8;
                // Without this entry readUserObject would refuse the record. The owned flag is
                // cleared afterwards, so that the writer's block no longer counts as owner of an
                // object the reader may take over; an unnamed block keeps its ownership.
                noteWritten(block->object, forwarded && name != nullptr);
                if (forwarded && name != nullptr)
                    block->owned = 0;
            }

            void writeValue(Writer& writer, int index, bool inTable);

            void writeTable(Writer& writer, int index)
            {
                lua_State* state = writer.state;
                writer.out[0] = '{';
                writer.out += 4;
                lua_pushnil(state);
                // Mirrors the loop in tableSize; a change to the entries kept or to a record's
                // length must be made in both.
                while (lua_next(state, index) != 0)
                {
                    const int value = lua_gettop(state);
                    if (isWritable(state, value))
                    {
                        if (lua_type(state, value - 1) == LUA_TNUMBER)
                        {
                            writeNumber(writer, 'i', lua_tonumber(state, value - 1));
                        }
                        else
                        {
                            // A copy: lua_tolstring must not change the key that lua_next walks on.
                            lua_pushvalue(state, value - 1);
                            size_t size = 0;
                            const char* text =
                                lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &size) : "";
                            writeText(writer, 'k', text, textLength(text, size, true));
                            lua_pop(state, 1);
                        }
                        writeValue(writer, value, true);
                    }
                    lua_pop(state, 1);
                }
                writer.out[0] = '}';
                writer.out += 4;
            }

            void writeValue(Writer& writer, int index, bool inTable)
            {
                lua_State* state = writer.state;
                switch (lua_type(state, index))
                {
                    case LUA_TBOOLEAN:
                        writer.out[0] = 'b';
                        writer.out[1] = lua_toboolean(state, index) ? 1 : 0;
                        writer.out += 4;
                        return;
                    case LUA_TNUMBER:
                        writeNumber(writer, 'n', lua_tonumber(state, index));
                        return;
                    case LUA_TSTRING:
                    {
                        size_t size = 0;
                        const char* text = lua_tolstring(state, index, &size);
                        writeText(writer, 's', text, textLength(text, size, inTable));
                        return;
                    }
                    case LUA_TTABLE:
                        writeTable(writer, index);
                        return;
                    default:
                        writeUserObject(writer, index);
                        return;
                }
            }

            int dumpWriter(lua_State*, const void* data, size_t size, void* target)
            {
                // lua_dump delivers the bytecode in pieces, so they are appended. Returning 0
                // tells it to go on.
                auto* bytes = static_cast<std::vector<unsigned char>*>(target);
                const auto* begin = static_cast<const unsigned char*>(data);
                bytes->insert(bytes->end(), begin, begin + size);
                return 0;
            }

            // ---- reading ----

            struct Reader
            {
                const unsigned char* data;
                size_t size;
                // Tells malformed input from a rebuilt nil, since both can end without a Lua
                // error.
                bool valid;
            };

            // Text from start up to its NUL, which must lie before end; false without one.
            bool findText(const unsigned char* start, const unsigned char* end, size_t& length)
            {
                // Without this check a start past the end would turn into a huge unsigned length
                // for memchr.
                if (start >= end)
                    return false;
                const void* nul = std::memchr(start, 0, static_cast<size_t>(end - start));
                if (nul == nullptr)
                    return false;
                length = static_cast<size_t>(static_cast<const unsigned char*>(nul) - start);
                return true;
            }

            // Pushes the user object of the record at p (r bytes available); its size, 0 when malformed.
            size_t readUserObject(lua_State* state, const unsigned char* p, size_t r)
            {
                if (r < 12)
                    return 0;
                size_t pointerOffset = 4;
                size_t nameLength = 0;
                const bool named = p[2] == 's';
                if (named)
                {
                    if (!findText(p + 3, p + r, nameLength))
                        return 0;
                    pointerOffset = pad4(nameLength + 2) + 4;
                    // findText proved that the name ends inside the available bytes, but its
                    // padding and the 8 address bytes may still reach past the end.
                    if (pointerOffset + 8 > r)
                        return 0;
                }
                void* object = nullptr;
                std::memcpy(&object, p + pointerOffset, sizeof(void*));
                bool owned = false;
                // An address missing from writtenObjects, because it was not written here or was
                // dropped by forgetObject, is refused before a block is made for it.
                if (!claimWritten(object, p[1] != 0, owned))
                    return 0;
                const qvMemory::StringView typeName =
                    named ? qvMemory::StringView(reinterpret_cast<const char*>(p + 3), nameLength) : qvMemory::StringView();
                pushUserObject(state, object, owned, typeName);
                return pointerOffset + 8;
            }

            // Pushes the value object of the record at p (r bytes available): a new block of the named type,
            // which must hold values of the recorded size. Its size, 0 when malformed. The bytes need no writer's
            // check: a value type is plain bytes, trivially copyable.
            size_t readValueObject(lua_State* state, const unsigned char* p, size_t r)
            {
                size_t nameLength = 0;
                if (r < 8 || p[2] != 's' || !findText(p + 3, p + r, nameLength))
                    return 0;
                const size_t valueOffset = pad4(nameLength + 2) + 4;
                const size_t value = p[1];
                if (value == 0 || valueOffset + pad4(value) > r)
                    return 0;
                if (!pushValueOfType(state, reinterpret_cast<const char*>(p + 3), nameLength, p + valueOffset, value))
                    return 0;
                return valueOffset + pad4(value);
            }

            // Pushes the table whose '{' is at p; the offset of its '}' from p, 0 when malformed.
            size_t readTable(lua_State* state, const unsigned char* p, size_t r, int depth)
            {
                // Failures further down return with the table and perhaps a key still on the
                // stack. Nothing is tidied here because readProtected then returns no values and
                // lua_pcall drops the rest.
                if (r < 8 || depth >= LuaSerializer::MAX_DEPTH || !lua_checkstack(state, 4))
                    return 0;
                lua_newtable(state);
                const int table = lua_gettop(state);
                bool pendingKey = false;
                // Offset of the next record, just after the 4 bytes of '{'. For { x = 1 } the key
                // lies at 4 and takes 4 bytes, the number lies at 8 and takes 12, and '}' is found
                // at 20, which is returned.
                size_t at = 4;
                while (at < r)
                {
                    const unsigned char* record = p + at;
                    const size_t left = r - at;
                    const unsigned char tag = record[0];
                    size_t used = 0;
                    // A closing record needs its 4 bytes and no key left without a value. The
                    // offset is 4 or more here, so a good result cannot be mistaken for 0.
                    if (tag == '}')
                        return pendingKey || left < 4 ? 0 : at;
                    if (tag == 'i' || tag == 'k')
                    {
                        if (pendingKey)
                            return 0;
                        if (tag == 'i')
                        {
                            if (left < 12)
                                return 0;
                            double key = 0.0;
                            std::memcpy(&key, record + 4, sizeof(double));
                            // lua_settable would raise an error for a NaN key; it is refused as
                            // malformed input instead.
                            if (std::isnan(key))
                                return 0;
                            lua_pushnumber(state, key);
                            used = 12;
                        }
                        else
                        {
                            size_t length = 0;
                            if (!findText(record + 1, p + r, length) || pad4(length + 2) > left)
                                return 0;
                            lua_pushlstring(state, reinterpret_cast<const char*>(record + 1), length);
                            used = pad4(length + 2);
                        }
                        pendingKey = true;
                        at += used;
                        continue;
                    }
                    if (!pendingKey)
                        return 0;
                    switch (tag)
                    {
                        case 'b':
                            if (left < 4)
                                return 0;
                            lua_pushboolean(state, record[1] != 0);
                            used = 4;
                            break;
                        case 'n':
                        {
                            if (left < 12)
                                return 0;
                            double number = 0.0;
                            std::memcpy(&number, record + 4, sizeof(double));
                            lua_pushnumber(state, number);
                            used = 12;
                            break;
                        }
                        case 's':
                        {
                            size_t length = 0;
                            if (!findText(record + 1, p + r, length) || pad4(length + 2) > left)
                                return 0;
                            lua_pushlstring(state, reinterpret_cast<const char*>(record + 1), length);
                            used = pad4(length + 2);
                            break;
                        }
                        case 'u':
                        case 'v':
                            used = tag == 'u' ? readUserObject(state, record, left) : readValueObject(state, record, left);
                            if (used == 0)
                                return 0;
                            break;
                        case '{':
                        {
                            const size_t end = readTable(state, record, left, depth + 1);
                            if (end == 0)
                                return 0;
                            // readTable returns the offset of '}', so that record's 4 bytes are
                            // added: an inner { x = 1 } gives 20 + 4 = 24.
                            used = end + 4;
                            break;
                        }
                        default:
                            return 0;
                    }
                    // Pops the key and the value. The table is new and has no metatable, so this
                    // runs no metamethod. If a key comes twice, the later value wins.
                    lua_settable(state, table);
                    pendingKey = false;
                    at += used;
                }
                return 0;
            }

            // Runs under lua_pcall: pushes the rebuilt value, or returns no value for malformed input.
            int readProtected(lua_State* state)
            {
                auto* reader = static_cast<Reader*>(lua_touserdata(state, 1));
                const unsigned char* p = reader->data;
                const size_t n = reader->size;
                // Cleared again by the cases that find malformed input. A buffer too short for a
                // 'b', 'n', 's', 'u' or '{' record counts as nil and stays valid, while a damaged
                // longer one makes read() return an empty reference.
                reader->valid = true;
                switch (p[0])
                {
                    case 'b':
                        if (n >= 4)
                            lua_pushboolean(state, p[1] != 0);
                        else
                            lua_pushnil(state);
                        return 1;
                    case 'n':
                        if (n >= 12)
                        {
                            double number = 0.0;
                            std::memcpy(&number, p + 4, sizeof(double));
                            lua_pushnumber(state, number);
                        }
                        else
                        {
                            lua_pushnil(state);
                        }
                        return 1;
                    case 's':
                    {
                        if (n < 3)
                        {
                            lua_pushnil(state);
                            return 1;
                        }
                        size_t length = 0;
                        reader->valid = findText(p + 1, p + n, length);
                        if (!reader->valid)
                            return 0;
                        lua_pushlstring(state, reinterpret_cast<const char*>(p + 1), length);
                        return 1;
                    }
                    case 'u':
                        if (n < 12)
                        {
                            lua_pushnil(state);
                            return 1;
                        }
                        reader->valid = readUserObject(state, p, n) != 0;
                        return reader->valid ? 1 : 0;
                    // No separate short case as for 'u': readValueObject refuses fewer than 8
                    // bytes itself, so a short record is invalid here, not nil.
                    case 'v':
                        reader->valid = readValueObject(state, p, n) != 0;
                        return reader->valid ? 1 : 0;
                    case '{':
                        if (n < 8)
                        {
                            lua_pushnil(state);
                            return 1;
                        }
                        reader->valid = readTable(state, p, n, 0) != 0;
                        return reader->valid ? 1 : 0;
                    default:
                        reader->valid = false;
                        return 0;
                }
            }

            struct ChunkReader
            {
                const char* data;
                size_t size;
            };

            const char* readChunk(lua_State*, void* data, size_t* size)
            {
                auto* chunk = static_cast<ChunkReader*>(data);
                *size = chunk->size;
                // The whole chunk goes out in the first call; the zeroed size makes the next call
                // return null, which ends the load.
                chunk->size = 0;
                return *size != 0 ? chunk->data : nullptr;
            }
        }

        qvMemory::Buffer LuaSerializer::write(lua_State* state, const ScriptObjectReference& value, bool forwardOwnership)
        {
            const int top = lua_gettop(state);
            if (!pushReference(state, value))
                return qvMemory::Buffer();
            const int index = lua_gettop(state);
            qvMemory::Buffer bytes;
            if (lua_type(state, index) == LUA_TFUNCTION)
            {
                // The tag goes in first so that the bytecode follows it directly. lua_dump fails
                // for a C function, which leaves the returned buffer empty, and it does not save
                // the values of upvalues.
                std::vector<unsigned char> dump(1, 'f');
                if (lua_dump(state, dumpWriter, &dump) == 0 && dump.size() > 1)
                {
                    // The digest covers the bytecode without the tag, the same range that read()
                    // checks.
                    noteChunkWritten(dump.data() + 1, dump.size() - 1);
                    bytes = qvMemory::Buffer(dump.data(), dump.size());
                }
            }
            else if (isWritable(state, index))
            {
                Writer writer{state, forwardOwnership, nullptr, {}};
                // Measuring comes first because the buffer gets its final size at once, and
                // because a failure must be known before writeUserObject gives up the ownership of
                // an object.
                const size_t size = valueSize(writer, index, false);
                if (writer.failed)
                {
                    logMessage("Can't serialize a table that contains itself or nests too deeply. Returning empty "
                               "buffer.",
                               "LuaSerializer");
                }
                else
                {
                    bytes = qvMemory::Buffer(size);
                    writer.out = bytes.getData();
                    writeValue(writer, index, false);
                }
            }
            lua_settop(state, top);
            return bytes;
        }

        ScriptObjectReference LuaSerializer::read(lua_State* state, const qvMemory::BufferView<unsigned char>& bytes)
        {
            if (bytes.getSize() == 0 || bytes.getData() == nullptr)
                return ScriptObjectReference();
            const int top = lua_gettop(state);
            if (bytes[0] == 'f')
            {
                // Only a chunk this process dumped: the loader would compile source text and read past a
                // forged chunk's end.
                if (!isChunkWritten(bytes.getData() + 1, bytes.getSize() - 1))
                {
                    logMessage("Refusing a function record that this process did not write.", "LuaSerializer");
                    return ScriptObjectReference();
                }
                ChunkReader chunk{reinterpret_cast<const char*>(bytes.getData() + 1), bytes.getSize() - 1};
                if (loadBinaryChunk(state, readChunk, &chunk, "Deserialization") != LUA_OK)
                {
                    lua_settop(state, top);
                    return ScriptObjectReference();
                }
                return referenceTop(state, SCRIPT_FUNCTION);
            }
            // Lives on the native stack and is reached through a light userdata, which is enough
            // because lua_pcall ends before this function does.
            Reader reader{bytes.getData(), bytes.getSize(), false};
            lua_pushcfunction(state, readProtected);
            lua_pushlightuserdata(state, &reader);
            // lua_pcall catches Lua errors such as running out of memory while values are pushed.
            // For malformed input the one result asked for is filled with nil, which lua_settop
            // removes.
            if (lua_pcall(state, 1, 1, 0) != LUA_OK || !reader.valid)
            {
                lua_settop(state, top);
                return ScriptObjectReference();
            }
            return referenceTop(state, SCRIPT_OBJECT);
        }

        void LuaSerializer::forgetObject(void* object)
        {
            // Skips the lock in a process that has not written an object pointer. The acquire
            // pairs with the release in noteWritten.
            if (!anyWritten.load(std::memory_order_acquire))
                return;
            std::lock_guard<std::mutex> lock(writtenMutex());
            // Once the object is freed its address may be reused for another one; without the
            // erase an old buffer could hand out that new object under the old type name.
            writtenObjects().erase(object);
        }
    }
}
