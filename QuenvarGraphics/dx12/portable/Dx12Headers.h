#pragma once

// The Direct3D 12 declarations of the DirectX headers package, on both systems: through the package's own
// adapter natively, so that the back-end's device-free code builds and is tested everywhere, and ahead of the
// older copies MinGW ships on Windows. The build puts the package's folders first on this back-end's include
// path; nothing outside dx12/ includes this.
#ifdef _WIN32
// The package's headers want a newer rpcndr.h than MinGW's, and check it only where rpcndr.h is first
// included: a lean windows.h leaves that to them, so it is included here first.
#  include <windows.h>
#  include <rpc.h>
#  include <rpcndr.h>
// Mouse-move flags of the Win32 headers that would otherwise rename the UI toolkit's positioning enumerators.
#  undef RELATIVE
#  undef ABSOLUTE
#else
#  include <wsl/winadapter.h>
#endif

#include <d3d12.h>
// The interface ids of the package's declarations, for IID_PPV_ARGS and __uuidof. Its parts are chosen by the
// headers included before it and it is read once per unit: here, right after them, every file of a combined
// unit sees the same ids.
#include <dxguids.h>

// The GPU reads raytracing instance records as they are laid out here, and the state descriptions are
// hashed and compared byte by byte: both systems must see the platform's own layouts.
static_assert(sizeof(D3D12_BLEND_DESC) == 328, "blend description layout");
static_assert(sizeof(D3D12_DEPTH_STENCIL_DESC) == 52, "depth-stencil description layout");
static_assert(sizeof(D3D12_RASTERIZER_DESC) == 44, "raster description layout");
static_assert(sizeof(D3D12_RAYTRACING_INSTANCE_DESC) == 64, "raytracing instance record layout");
