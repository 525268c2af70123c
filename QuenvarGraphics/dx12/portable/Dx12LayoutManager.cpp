#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>

#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12LayoutManager);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Built-in names give other elements for the same slots: a key of its own, next to the plain one.
            constexpr uint64_t builtInNamesKey = 0x5bd1e9955bd1e995ull;
        }

        Dx12LayoutManager::Dx12LayoutManager() : _cache(8) { _cache.max_load_factor(1.0f); }

        Dx12LayoutManager::~Dx12LayoutManager() = default;

        size_t Dx12LayoutManager::InstanceKeyHash::operator()(uint64_t key) const
        {
            return static_cast<size_t>(fnv1aBytes(fnv1aOffset, &key, sizeof(key)));
        }

        const Dx12InputLayout& Dx12LayoutManager::getLayout(const MeshInputLayout& mesh,
                                                            const Dx12InstanceLayout& instances, bool builtInNames)
        {
            InstanceLayouts& layouts = _cache[mesh];
            const uint64_t key = builtInNames ? combineHash(instances.hash, builtInNamesKey) : instances.hash;
            const auto found = layouts.find(key);
            if (found != layouts.end())
                return found->second;
            // Built in its node, which never moves: the elements keep pointing at its names.
            Dx12InputLayout& layout = layouts[key];
            layout.build(mesh, instances, builtInNames);
            return layout;
        }

        size_t Dx12LayoutManager::getEntryCount(const MeshInputLayout& mesh) const
        {
            const auto found = _cache.find(mesh);
            return found != _cache.end() ? found->second.size() : 0;
        }
    }
}
