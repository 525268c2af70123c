#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvCalverin
{
    // prefix + the id in unsigned decimal ("0" for zero): the name of a family's shared program.
    QV_CALVERIN_API qvMemory::String makeProgramName(const char* prefix, uint64_t id);

    // The NameGenerator of a family whose names are its prefix and the id.
    template <const char* Prefix>
    struct PrefixedProgramName
    {
        qvMemory::String operator()(uint64_t id) const { return makeProgramName(Prefix, id); }
    };

    // A family whose id tells every program apart keys its programs by the id alone. A family whose id can
    // give two programs the same value gives its IdGenerator a nested Key (a member id and operator==) and a
    // static key(info): programs are then shared only on an exact key match.
    template <class IdGenerator, class Info, class = void>
    struct ProgramKeyTraits
    {
        using Key = uint64_t;
        static Key key(const Info& info) { return IdGenerator()(info); }
        static uint64_t idOf(const Key& key) { return key; }
    };

    template <class IdGenerator, class Info>
    struct ProgramKeyTraits<IdGenerator, Info, std::void_t<typename IdGenerator::Key>>
    {
        using Key = typename IdGenerator::Key;
        static Key key(const Info& info) { return IdGenerator::key(info); }
        static uint64_t idOf(const Key& key) { return key.id; }
    };

    // Shares the generated programs of one family: objects whose settings give the same key hold one hidden
    // program of the renderer's program manager, counted, and erased from it when the last holder lets go.
    // The tracker never compiles: a holder that receives an unloaded program prepares it.
    template <class Info, class IdGenerator, class NameGenerator>
    class ProgramTracker
    {
    public:
        using Traits = ProgramKeyTraits<IdGenerator, Info>;
        using Key = typename Traits::Key;

        ProgramTracker(const ProgramTracker&) = delete;
        ProgramTracker& operator=(const ProgramTracker&) = delete;

        // Whatever holders remain, the programs go with the tracker (the program manager may already be gone
        // at the end of a shut-down, with every program it held).
        virtual ~ProgramTracker()
        {
            for (auto& bucket : _entries)
                for (Entry& entry : bucket.second)
                    _eraseProgram(entry.program);
        }

        // The program of the info's key, one more holder counted; never null.
        qvGraphics::Program* acquireProgram(const Info& info)
        {
            Key key = Traits::key(info);
            const uint64_t id = Traits::idOf(key);
            std::vector<Entry>& bucket = _entries[id];
            for (Entry& entry : bucket)
                if (entry.key == key)
                {
                    ++entry.count;
                    return entry.program;
                }
            qvGraphics::Program* program =
                qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(_freeName(bucket, id));
            program->setHidden(true);
            bucket.push_back(Entry{std::move(key), program, 1});
            return program;
        }

        // One hold given back; the last one erases the program. An untracked key changes nothing.
        void releaseProgram(const Info& info)
        {
            const Key key = Traits::key(info);
            auto found = _entries.find(Traits::idOf(key));
            if (found == _entries.end())
                return;
            std::vector<Entry>& bucket = found->second;
            for (size_t index = 0; index < bucket.size(); ++index)
            {
                if (!(bucket[index].key == key))
                    continue;
                if (--bucket[index].count == 0)
                {
                    _eraseProgram(bucket[index].program);
                    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(index));
                    if (bucket.empty())
                        _entries.erase(found);
                }
                return;
            }
        }

        // Holders of the info's program, 0 when it is not tracked.
        int getHolderCount(const Info& info) const
        {
            const Key key = Traits::key(info);
            auto found = _entries.find(Traits::idOf(key));
            if (found != _entries.end())
                for (const Entry& entry : found->second)
                    if (entry.key == key)
                        return entry.count;
            return 0;
        }

        size_t getProgramCount() const
        {
            size_t count = 0;
            for (const auto& bucket : _entries)
                count += bucket.second.size();
            return count;
        }

    protected:
        ProgramTracker() = default;

    private:
        struct Entry
        {
            Key key;
            qvGraphics::Program* program;
            int32_t count;
        };

        // The family's name for the id; a key that shares its id with live ones takes the first of
        // name_1, name_2 ... that none of them holds, so that no program is taken over by mistake.
        static qvMemory::String _freeName(const std::vector<Entry>& bucket, uint64_t id)
        {
            const qvMemory::String base = NameGenerator()(id);
            qvMemory::String name = base;
            for (unsigned int suffix = 1; _isTaken(bucket, name); ++suffix)
                name = base + "_" + std::to_string(suffix).c_str();
            return name;
        }

        static bool _isTaken(const std::vector<Entry>& bucket, const qvMemory::String& name)
        {
            for (const Entry& entry : bucket)
                if (entry.program->getResourceName() == qvMemory::StringView(name))
                    return true;
            return false;
        }

        static void _eraseProgram(qvGraphics::Program* program)
        {
            qvGraphics::ProgramManager* programs = qvGraphics::ProgramManager::getInstanceIfExisting();
            if (programs == nullptr)
                return;
            // Erasing deletes the program, and the name with it.
            const qvMemory::String name = program->getResourceName();
            programs->erase(name);
        }

        std::unordered_map<uint64_t, std::vector<Entry>> _entries;
    };
}
