#pragma once

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class BlendState;
    class DepthStencilState;
    class Program;
    class RasterState;
    class Viewport;

    namespace dx11
    {
        class Dx11PassUtils;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx11::Dx11PassUtils);

namespace qvGraphics
{
    namespace dx11
    {
        // What passes and commands bound last on the immediate context, so that a state already bound is not
        // bound again. It holds true as long as nothing else binds these on the context; the renderer binds the
        // default states at start, which the empty record stands for. Once the context's state is cleared,
        // nothing is known to be bound until the next request binds it.
        class QV_GRAPHICS_API Dx11PassUtils : public qvCommon::SingletonClass<Dx11PassUtils>
        {
            friend class qvCommon::SingletonClass<Dx11PassUtils>;

        public:
            // The calls really made on the context, per kind: what a frame's statistics (and the tests) read
            // to see how many bindings the cache saved.
            struct BindCounts
            {
                unsigned long long blendStates = 0;
                unsigned long long depthStencilStates = 0;
                unsigned long long rasterStates = 0;
                unsigned long long programs = 0;
                unsigned long long viewports = 0;
            };

            ~Dx11PassUtils() override;

            // A new viewport (null allowed) becomes the viewport manager's active one and is applied; the same
            // one again is applied only when it changed since (its dirty flag, then cleared).
            void setViewport(Viewport* viewport);

            // Null stands for the manager's default state.
            void bindBlendState(BlendState* state);
            void bindDepthStencilState(DepthStencilState* state);
            void bindRasterState(RasterState* state);
            // A drawing pass's states, in the order blend, raster, depth-stencil.
            void bindStates(BlendState* blend, RasterState* raster, DepthStencilState* depthStencil);

            // Unbinds the stages of the program bound before and binds those of this one (null: none). A switch
            // always rebinds, even to the same program: something else may have set stages meanwhile.
            void setProgram(Program* program);

            // After the context's state was cleared: nothing is taken as bound any more, so that the next request
            // of every kind binds, even the default state (null), which the cleared context no longer holds.
            // Draws over the whole of a target of that size, with the depth range of `depthFrom` (0 to 1 without
            // one); the next viewport request applies its viewport again.
            void setTargetViewport(unsigned int width, unsigned int height, const Viewport* depthFrom);

            void forgetBindings();

            BlendState* getLastBlendState() const { return _lastBlendState.value; }
            DepthStencilState* getLastDepthStencilState() const { return _lastDepthStencilState.value; }
            RasterState* getLastRasterState() const { return _lastRasterState.value; }
            Program* getLastProgram() const { return _lastProgram; }
            Viewport* getLastViewport() const { return _lastViewport.value; }
            const BindCounts& getBindCounts() const { return _bindCounts; }

            // What was bound last of one kind, or that nothing is known to be.
            template <class T>
            struct LastBound
            {
                T* value = nullptr;
                bool known = true;

                bool holds(T* requested) const { return known && value == requested; }
                void set(T* requested)
                {
                    value = requested;
                    known = true;
                }
            };

        private:
            Dx11PassUtils() = default;

            LastBound<BlendState> _lastBlendState;
            LastBound<DepthStencilState> _lastDepthStencilState;
            LastBound<RasterState> _lastRasterState;
            Program* _lastProgram = nullptr;
            // A bit per SHADER_TYPE of the last program's stages.
            unsigned int _boundStages = 0;
            LastBound<Viewport> _lastViewport;
            BindCounts _bindCounts;
        };
    }
}
