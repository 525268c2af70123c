#include <qvEditor/shaderPrograms/ShaderProgramDefaultSources.h>

namespace qvEditor
{
    // Indentation is tabs and lines end with a line feed, without a final one: these are the texts the
    // user starts editing from.
    // The pipeline kind in the portable dialect: the camera's matrices in slot 0, each instance its world matrix.
    const char* const ShaderProgramDefaultSources::PIPELINE_VERTEX = R"(qvConstantBufferDecl(PassBuffer, 0)
{
	qvFloat4x4 viewMat;
	qvFloat4x4 projMat;
};

// Transform
#if defined(QV_HLSL)
float4 main (qvFloat4 vPos : POSITION, qvFloat4x4 worldMat : WORLD_MATRIX) : SV_POSITION
{
	return qvMul(projMat, qvMul(viewMat, qvMul(worldMat, vPos)));
}
#else
void main ()
{
	gl_Position = qvMul(projMat, qvMul(viewMat, qvMul(worldMat, vPos)));
}
#endif)";

    // Opaque mid grey.
    const char* const ShaderProgramDefaultSources::PIPELINE_PIXEL = R"(#if defined(QV_HLSL)
float4 main () : SV_TARGET
{
	// Opaque
	return qvFloat4(0.5, 0.5, 0.5, 1.0);
}
#else
out qvFloat4 OUT_COLOR ;

void main ()
{
	OUT_COLOR = qvFloat4(0.5, 0.5, 0.5, 1.0);
}
#endif)";

    // The geometry kind in plain HLSL: the position handed on.
    const char* const ShaderProgramDefaultSources::GEOMETRY_VERTEX = R"(struct VertexInput
{
	float4 position : POSITION;
};

struct VertexStruct
{
	float4 modelPos : POSITION;
};

VertexStruct main (VertexInput input)
{
	// Simple copie
	VertexStruct outVertex;
	outVertex.modelPos = input.position;
	return outVertex;
})";

    // One point out per point in.
    const char* const ShaderProgramDefaultSources::GEOMETRY_GEOMETRY = R"(// Input: one vertex
struct VertexStruct
{
	float3 modelPos : POSITION;
};

// Output stream
struct OutputStruct
{
	float3 position : POSITION;
};

[maxvertexcount(1)]
void main (point VertexStruct input [1], inout PointStream<OutputStruct> stream)
{
	// A point per input vertex
	OutputStruct outputPoint;
	outputPoint.position = input[0].modelPos;
	stream.Append(outputPoint);
	stream.RestartStrip();
})";

    // Zeroes one buffer element per thread of an 8 by 8 by 8 group.
    const char* const ShaderProgramDefaultSources::COMPUTE = R"(struct Result
{
	float value;
};

RWStructuredBuffer<Result> bufOut : register(u0);

[numthreads(8, 8, 8)]
void main (int3 dispatchThreadID : SV_DispatchThreadID)
{
	// One element per dispatch thread
	const int arraySize = 4;
	int index = dispatchThreadID.x + dispatchThreadID.y * arraySize + dispatchThreadID.z * arraySize * arraySize;
	// Each value set to zero
	bufOut[index].value = 0.0;
})";

    // One ray per pixel straight ahead, white where it hits, black where it misses.
    const char* const ShaderProgramDefaultSources::RAYTRACING = R"(#define TEX_WIDTH 640
#define TEX_HEIGHT 480

struct RayPayload
{
	float4 color;
};

RaytracingAccelerationStructure scene : register(t0, space0);
RWStructuredBuffer<float4> output : register(u0);

[shader("raygeneration")]
void raygen ()
{
	uint2 index = DispatchRaysIndex().xy;
	float2 dims = float2(DispatchRaysDimensions().xy);
	// Centred on the dispatch
	float2 centered = float2(index) - dims / 2.0;

	// Straight ahead
	RayDesc ray;
	ray.Origin = float3(centered.x, centered.y, 0.0);
	ray.Direction = float3(0.0, 0.0, 1.0);
	ray.TMin = 0.001;
	ray.TMax = 10000.0;

	RayPayload payload;
	// White
	payload.color = float4(1.0, 1.0, 1.0, 1.0);
	TraceRay(scene, RAY_FLAG_CULL_BACK_FACING_TRIANGLES, ~0, 0, 1, 0, ray, payload);

	output[index.y * TEX_WIDTH + index.x] = payload.color;
}

[shader("miss")]
void miss (inout RayPayload payload)
{
	payload.color = float4(0.0, 0.0, 0.0, 1.0);
})";
}
