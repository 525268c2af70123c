#pragma once

#include <QuenvarMemory/SingletonClass.h>

namespace qvCommon
{
    // A class that has one process-wide instance and may also be built freely: the process-wide object is
    // reached through getInstance, any other object of T is private to whoever built it.
    //
    // As for SingletonClass, the owning library declares each instantiation with QV_EXTERN_MAYBE_SINGLETON in
    // its header and defines it with QV_DEFINE_MAYBE_SINGLETON, so that Windows modules share one pointer.
    template <class T>
    class MaybeSingletonClass : public SingletonClass<T>
    {
    public:
        // Deletes the instance while it is still reachable; its destructor forgets it.
        static void kill();

        bool isTheSingletonInstance() const;

    protected:
        MaybeSingletonClass() = default;
        MaybeSingletonClass(const MaybeSingletonClass&) = delete;
        MaybeSingletonClass& operator=(const MaybeSingletonClass&) = delete;
    };

    // Defined outside the class, as SingletonClass's members: the owner's explicit instantiation exports
    // them, so that other modules link whether or not their compiler inlines the calls.
    template <class T>
    void MaybeSingletonClass<T>::kill()
    {
        delete SingletonClass<T>::getInstanceIfExisting();
    }

    template <class T>
    bool MaybeSingletonClass<T>::isTheSingletonInstance() const
    {
        return this->isProcessInstance();
    }
}

#define QV_EXTERN_MAYBE_SINGLETON(API, T)                                                                   \
    QV_EXTERN_SINGLETON(API, T);                                                                            \
    extern template class API qvCommon::MaybeSingletonClass<T>
#define QV_DEFINE_MAYBE_SINGLETON(T)                                                                        \
    QV_DEFINE_SINGLETON(T);                                                                                 \
    template class qvCommon::MaybeSingletonClass<T>
