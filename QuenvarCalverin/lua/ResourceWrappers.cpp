/*
 * Exposes model files, meshes, textures and texture tools to scripts by putting named functions
 * and attributes on the engine's script user types. Each updateEnvironment takes its type from the
 * given environment through userType and registers a table on it. The tables are function-local
 * statics, built at the first call and shared unchanged by later environments. The small functions
 * in the unnamed namespace stand between scripts and the graphics classes, receiving objects as
 * typed references or as untyped pointers cast back to their class.
 */
#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarCalverin/lua/ResourceWrappers.h>

#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarGraphics/resources/TextureSaver.h>

#include <algorithm>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            namespace
            {
                using qvGraphics::Mesh;
                using qvGraphics::Texture;
                using qvScripts::FunctionParameter;
                using qvScripts::FunctionParameters;

                bool canDecodeGltf(const qvMemory::Buffer& data)
                {
                    return qvGraphics::GltfEncoder::canDecode(qvMemory::BufferView<unsigned char>(data.getData(), data.getSize()));
                }
                // Decoding a model is the model import's work, not a script's: nothing is decoded.
                bool decodeGltf(const qvMemory::Buffer&) { return false; }

                // One template serves meshes and textures: the registrations below instantiate it
                // for both, each time giving a plain function whose first parameter is the object
                // the script calls on. The result of load() reaches the script as a boolean.
                template <class R>
                bool loadResource(R& resource)
                {
                    return resource.load();
                }
                template <class R>
                void unloadResource(R& resource)
                {
                    resource.unload();
                }

                // The mesh methods that exist for scripts written against them and do nothing.
                void noEffect(Mesh&) {}
                void noEffectSized(Mesh&, int) {}

                // Gives an attribute callback its type back. The cast checks nothing, so the
                // pointer must have been stored as a Mesh: use it only in callbacks registered on
                // the MESH type.
                Mesh& mesh(void* object) { return *static_cast<Mesh*>(object); }

                // A count written by a script: negative ones mean none.
                qvScripts::UserTypeAttribute countAttribute(const char* name, uint32_t (Mesh::*read)() const,
                                                            void (Mesh::*write)(uint32_t))
                {
                    // Both callbacks capture the member pointers by value, since they outlive this
                    // call inside the static attribute table. The writer gets the object in
                    // args[0] and the new value in args[1]; a script writing -5 stores 0, where
                    // the bare cast to uint32_t would give 4294967291.
                    return attribute(
                        name, qvScripts::INT, [read](void* object) { return FunctionParameter(static_cast<int>((mesh(object).*read)())); },
                        [write](const FunctionParameters& args) {
                            (mesh(args[0]._object).*write)(static_cast<uint32_t>(std::max(0, args[1]._int)));
                        });
                }

                qvImages::Image imageOf(Texture& texture, int mipLevel, int slice) { return texture.convertToImage(mipLevel, slice); }
            }

            void GltfEncoderWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // A true from canDecode promises nothing about decode, which answers false for
                // every buffer.
                static const Bindings bindings = {
                    staticFunction("canDecode", &canDecodeGltf),
                    staticFunction("decode", &decodeGltf),
                };
                registerBindings(userType(environment, GLTF_ENCODER), bindings);
            }

            void MeshWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Readers receive the object alone, writers the object followed by the value.
                // loadState is given no writer, and its value is cast to int to match the declared
                // qvScripts::INT.
                static const Attributes attributes = {
                    // Reads nothing and writes nothing: a vertex composition is the mesh's own business.
                    attribute(
                        "vertexComposition", qvScripts::USER_TYPE_BORROWED, [](void*) { return FunctionParameter(); },
                        [](const FunctionParameters&) {}, VERTEX_COMPOSITION),
                    countAttribute("vertexCount", &Mesh::getVertexCount, &Mesh::setVertexCount),
                    countAttribute("indexCount", &Mesh::getIndexCount, &Mesh::setIndexCount),
                    attribute(
                        "hidden", qvScripts::BOOL, [](void* object) { return FunctionParameter(mesh(object).getHidden()); },
                        [](const FunctionParameters& args) { mesh(args[0]._object).setHidden(args[1]._bool); }),
                    attribute("loadState", qvScripts::INT,
                              [](void* object) { return FunctionParameter(static_cast<int>(mesh(object).getLoadState())); }),
                };
                // Only load and unload reach the mesh. The four array methods return nothing to
                // the script, and the two getNew ones also take an int that they ignore.
                static const Bindings bindings = {
                    freeMethod("fillPackedFromUnpacked", &noEffect),
                    freeMethod("load", &loadResource<Mesh>),
                    freeMethod("unload", &unloadResource<Mesh>),
                    freeMethod("getNewVertexArray", &noEffectSized),
                    freeMethod("getCurrentVertexArray", &noEffect),
                    freeMethod("getNewIndexArray", &noEffectSized),
                    freeMethod("getCurrentIndexArray", &noEffect),
                };
                qvScripts::UserType& type = userType(environment, MESH);
                registerAttributes(type, attributes);
                registerBindings(type, bindings);
            }

            void TextureWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The image is the script's; the image type's destructor frees it.
                static const Bindings bindings = {
                    freeMethod("load", &loadResource<Texture>),
                    freeMethod("unload", &unloadResource<Texture>),
                    freeMethod("convertToImage", &imageOf),
                };
                registerBindings(userType(environment, TEXTURE), bindings);
            }

            void TextureSaverWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Bound without an adapter, so the parameters a script passes follow the C++
                // signature of saveTextureToHdr.
                static const Bindings bindings = {staticFunction("saveToHdr", &qvGraphics::TextureSaver::saveTextureToHdr)};
                registerBindings(userType(environment, TEXTURE_SAVER), bindings);
            }

            FunctionParameter TextureUtilsWrapper::computeIrradianceSH(const FunctionParameters& args)
            {
                // The casts rest on the parameter list declared for this binding in
                // updateEnvironment; code that calls the function directly must itself pass two
                // Texture pointers, source first.
                PbsEnvMapFilter::requestIrradianceComputing(static_cast<Texture*>(args[0]._object),
                                                            static_cast<Texture*>(args[1]._object));
                return FunctionParameter();
            }

            void TextureUtilsWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Filled by hand because computeIrradianceSH takes the raw argument list, which
                // carries no typed signature to derive parameters from. The types in
                // declared<Texture*, Texture*> must stay in step with the casts in that function.
                // The lambda runs once, when the static is initialized.
                static const Bindings bindings = [] {
                    Binding binding;
                    binding._name = "computeIrradianceSH";
                    binding._parameters = adapters::declared<Texture*, Texture*>();
                    binding._function = &computeIrradianceSH;
                    return Bindings{binding};
                }();
                registerBindings(userType(environment, TEXTURE_UTILS), bindings);
            }
        }
    }
}
