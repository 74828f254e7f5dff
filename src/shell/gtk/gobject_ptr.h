// Owning pointers for the C handles of GLib, GTK and WebKit, and out() to
// hand one of them to a function that fills an out-parameter.
#pragma once

#include <glib-object.h>

#include <memory>

namespace shell::gtk {

// A deleter that calls `release` on a non-null handle.
template <auto release>
struct Releaser {
  template <class T>
  void operator()(T* handle) const {
    if (handle) release(handle);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, Releaser<g_object_unref>>;
using GCharPtr = std::unique_ptr<gchar, Releaser<g_free>>;
using GErrorPtr = std::unique_ptr<GError, Releaser<g_error_free>>;
using GBytesPtr = std::unique_ptr<GBytes, Releaser<g_bytes_unref>>;
using GUriPtr = std::unique_ptr<GUri, Releaser<g_uri_unref>>;

// out(owner) stands for a `T**` out-parameter: whatever the call stores there
// is owned by `owner` once the full expression ends.
//   GErrorPtr error;
//   g_file_get_contents(path, out(text), &size, out(error));
template <class Ptr>
class OutParameter {
 public:
  explicit OutParameter(Ptr& owner) : owner_(owner) {}
  ~OutParameter() { owner_.reset(raw_); }
  OutParameter(const OutParameter&) = delete;
  OutParameter& operator=(const OutParameter&) = delete;
  operator typename Ptr::pointer*() { return &raw_; }

 private:
  Ptr& owner_;
  typename Ptr::pointer raw_ = nullptr;
};

template <class Ptr>
OutParameter<Ptr> out(Ptr& owner) {
  return OutParameter<Ptr>(owner);
}

}  // namespace shell::gtk
