/*
 * Lets scripts work with boxes, cameras, frusta, scene nodes, compositors, render queues,
 * viewports and render contexts by registering a table of functions on each script user type of
 * the environment passed in. Entries point straight at a member function where that suits a
 * script; the free functions at the top step in where a value must be copied, an index bounded, or
 * script objects released before the engine deletes what they refer to. Ownership differs by type:
 * boxes and frusta belong to scripts, while cameras and queued entities stay with the engine. The
 * tables are static, built on first use and reused for later environments.
 */
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarCalverin/lua/MathsScriptTypes.h>
#include <QuenvarCalverin/lua/SceneWrappers.h>

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarScripts/NativeObjects.h>

#include <algorithm>
#include <type_traits>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            namespace
            {
                using qvGraphics::BoundingBox;
                using qvGraphics::Camera;
                using qvGraphics::Frustum;
                using qvGraphics::Node;
                using qvMaths::Vector;

                BoundingBox cube(const Vector& center, float halfSize) { return BoundingBox(center, halfSize); }
                // Turns two opposite corners into the centre and half extents the constructor
                // takes. Minimum (1, 0, 0) and maximum (3, 4, 6) give centre (2, 2, 3) and half
                // extents (1, 2, 3). No component of minimum may exceed that of maximum, or its
                // half extent turns negative.
                BoundingBox box(const Vector& minimum, const Vector& maximum)
                {
                    return BoundingBox((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
                }

                // The camera's own frustum changes as it moves: the script gets a copy.
                Frustum frustumOf(Camera& camera) { return camera.getFrustum(); }
                // No context given: the camera reads the pixel in the active render context.
                Vector directionInView(Camera& camera, int x, int y) { return camera.getDirectionAtPixelView(x, y, nullptr); }
                Vector directionInWorld(Camera& camera, int x, int y) { return camera.getDirectionAtPixelWorld(x, y, nullptr); }

                // Kept inside the six planes on both sides: a negative index reads the first plane rather than
                // memory before the frustum.
                Vector plane(const Frustum& frustum, int index)
                {
                    // PLANE_COUNT becomes an int before the subtraction and the clamp, so that
                    // negative indices compare as negative. With six planes last is 5: index -1
                    // reads plane 0 and index 9 reads plane 5.
                    const int last = static_cast<int>(Frustum::PLANE_COUNT) - 1;
                    return frustum.getPlane(static_cast<unsigned int>(std::clamp(index, 0, last)));
                }
                // The queue deletes what it erases: the script objects kept for it let go of it first. An entity
                // of another queue is not this one's to erase, and its objects stay.
                void eraseEntity(qvGraphics::RenderQueue& queue, qvGraphics::Entity* entity)
                {
                    // The queue is searched first because membership alone decides whether the
                    // script objects may be dropped; entities are compared by address.
                    for (unsigned int index = 0; index < queue.getEntityCount(); ++index)
                        if (queue.getEntity(index) == entity)
                            qvScripts::forgetNativeObject(entity);
                    queue.eraseEntity(entity);
                }

                // Keeps the order of eraseEntity for the whole queue: each entity is forgotten
                // while the queue can still list it, and only then is the queue cleared. With the
                // two steps swapped, script objects would refer to deleted entities and the
                // emptied queue could no longer name them.
                void clearQueue(qvGraphics::RenderQueue& queue)
                {
                    for (unsigned int index = 0; index < queue.getEntityCount(); ++index)
                        qvScripts::forgetNativeObject(queue.getEntity(index));
                    queue.clearQueue();
                }

                // Returning by value does the work: the result is a separate Frustum, freed
                // through the destructor registered in FrustumWrapper.
                Frustum copy(const Frustum& frustum) { return frustum; }
                // Stands behind the script's equality operator. Planes are compared pairwise by
                // index, so the same planes in another order count as different; the first
                // mismatch ends the loop.
                bool samePlanes(const Frustum& left, const Frustum& right)
                {
                    for (unsigned int index = 0; index < Frustum::PLANE_COUNT; ++index)
                        if (left.getPlane(index) != right.getPlane(index))
                            return false;
                    return true;
                }
            }

            void BoundingBoxWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // newCube and newBox need no existing box and return one by value, which is why
                // the type also gets a default lifetime below.
                static const Bindings bindings = {
                    staticFunction("newCube", &cube),
                    staticFunction("newBox", &box),
                    method("getCenter", &BoundingBox::getCenter),
                    method("checkAgainst", &BoundingBox::checkAgainst),
                };
                qvScripts::UserType& type = userType(environment, BOUNDING_BOX);
                registerDefaultLifetime<BoundingBox>(type);
                registerBindings(type, bindings);
            }

            void CameraWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The lambda for getPositionAbsolute has a deduced return type, so a script gets a
                // value even if the camera answers with a reference; the unary plus turns it into
                // a plain function pointer like the other freeMethod entries. The frustum and
                // direction helpers return new values too, so a result a script keeps does not
                // follow the camera.
                static const Bindings bindings = {
                    freeMethod("getPositionAbsolute", +[](Camera& camera) { return camera.getPositionAbsolute(); }),
                    freeMethod("getFrustum", &frustumOf),
                    method("getFov", &Camera::getFov),
                    freeMethod("getDirectionAtPixelView", &directionInView),
                    freeMethod("getDirectionAtPixelWorld", &directionInWorld),
                };
                registerBindings(userType(environment, CAMERA), bindings);
            }

            void FrustumWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // All three functions take frusta by const reference: no binding here changes a
                // frustum, so a script's copy keeps the planes it was taken with.
                static const Bindings bindings = {
                    freeMethod("getPlane", &plane),
                    freeMethod("copy", &copy),
                    operatorBinding(qvScripts::EQUAL, &samePlanes),
                };
                qvScripts::UserType& type = userType(environment, FRUSTUM);
                // Every frustum a script holds is a copy made for it: the collection frees it.
                registerDestructor<Frustum>(type);
                registerBindings(type, bindings);
            }

            void CompositorWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The node a script gets here is what setActive, registered on COMPOSITOR_NODE
                // below, is called on.
                static const Bindings bindings = {method("getNode", &qvGraphics::Compositor::getNode)};
                registerBindings(userType(environment, COMPOSITOR), bindings);
            }

            void CompositorNodeWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = {method("setActive", &qvGraphics::CompositorNode::setActive)};
                registerBindings(userType(environment, COMPOSITOR_NODE), bindings);
            }

            void NodeWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Scripts must use the quoted names, which do not all match the C++ ones:
                // rotateRel and setOrientationRel are bound to rotateRelative and
                // setOrientationRelative, while the other relative operations keep the full word.
                static const Bindings bindings = {
                    method("setParentNode", &Node::setParentNode),
                    method("translateAbsolute", &Node::translateAbsolute),
                    method("translateRelative", &Node::translateRelative),
                    method("setPositionAbsolute", &Node::setPositionAbsolute),
                    method("setPositionRelative", &Node::setPositionRelative),
                    method("getPositionAbsolute", &Node::getPositionAbsolute),
                    method("getPositionRelative", &Node::getPositionRelative),
                    method("rotateAbsolute", &Node::rotateAbsolute),
                    method("rotateRel", &Node::rotateRelative),
                    method("setOrientationAbsolute", &Node::setOrientationAbsolute),
                    method("setOrientationRel", &Node::setOrientationRelative),
                    method("getOrientationAbsolute", &Node::getOrientationAbsolute),
                    method("getOrientationRelative", &Node::getOrientationRelative),
                    method("applyScale", &Node::applyScale),
                    method("setScaleAbsolute", &Node::setScaleAbsolute),
                    method("setScaleRelative", &Node::setScaleRelative),
                    method("getScaleAbsolute", &Node::getScaleAbsolute),
                    method("getScaleRelative", &Node::getScaleRelative),
                    // The entity to track or to let go of is the argument after the node: a node is no entity.
                    method("addEntityToTrack", &Node::addEntityToTrack),
                    method("stopEntityTracking", &Node::stopEntityTracking),
                };
                qvScripts::UserType& type = userType(environment, GRAPHICS_NODE);
                // A camera is a node (its first base): given as one, it moves through its own overrides.
                static_assert(std::is_base_of<Node, Camera>::value, "cameras are nodes");
                // The assertion proves that Camera inherits from Node, not where Node sits inside
                // it. If another base came first, a camera's untyped pointer read back as a Node
                // would point at the wrong part of the object.
                type.acceptDerived(scriptName(CAMERA));
                registerBindings(type, bindings);
            }

            void RenderQueueWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                using qvGraphics::RenderQueue;
                // eraseEntity and clearQueue are the local functions, not the RenderQueue members:
                // binding the members directly would delete entities that script objects still
                // refer to.
                static const Bindings bindings = {
                    method("addEntity", &RenderQueue::addEntity),
                    freeMethod("eraseEntity", &eraseEntity),
                    freeMethod("clearQueue", &clearQueue),
                    method("getEntityCount", &RenderQueue::getEntityCount),
                    method("getEntity", &RenderQueue::getEntity),
                };
                registerBindings(userType(environment, RENDER_QUEUE), bindings);
            }

            void ViewportWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = {method("getHeight", &qvGraphics::Viewport::getHeight)};
                registerBindings(userType(environment, VIEWPORT), bindings);
            }

            void RenderContextManagerWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // A script starts here to reach a render context, then calls getBackBuffer on it,
                // so this type and RENDER_CONTEXT have to be registered in the same environment.
                static const Bindings bindings = {
                    instanceFunction("getActiveRenderContext", &qvGraphics::RenderContextManager::getActiveRenderContext)};
                registerBindings(userType(environment, RENDER_CONTEXT_MANAGER), bindings);
            }

            void RenderContextWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = {method("getBackBuffer", &qvGraphics::RenderContext::getBackBuffer)};
                registerBindings(userType(environment, RENDER_CONTEXT), bindings);
            }
        }
    }
}
