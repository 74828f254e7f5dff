/*
 * Serves the app scheme. A request whose host is not localhost, or whose unescaped path names no
 * embedded file, or whose file fails to decompress, ends as not found with a French reason.
 * Otherwise the decompressed body is streamed without a copy, with its extension's content type
 * and the configured content-security policy.
 */
#include "shell/gtk/scheme.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& why) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// The unescaped path of an address of the app origin; nothing for another host.
std::optional<std::string> app_path(const char* address) {
  // With the path kept encoded, it is unescaped once, below. When unescaping yields nothing, the
  // path is taken as "/".
  GUriPtr uri(g_uri_parse(address, G_URI_FLAGS_ENCODED_PATH, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  if (!host || std::string_view(host) != "localhost") return std::nullopt;
  GCharPtr path(g_uri_unescape_string(g_uri_get_path(uri.get()), nullptr));
  return path ? path.get() : "/";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  // The Context given at registration. It is only read here.
  const auto& context = *static_cast<const Context*>(data);
  auto path = app_path(webkit_uri_scheme_request_get_uri(request));
  if (!path) {
    finish_not_found(request, "origine inconnue");
    return;
  }
  const EmbeddedFile* file = context.assets.lookup(*path);
  // A missing file and a failed decompression end the same way, as not found.
  Result<std::string> body = file ? decompress(*file) : Result<std::string>(err("fichier introuvable"));
  if (!body) {
    finish_not_found(request, body.error());
    return;
  }
  // The string moves into the GBytes, which frees it through the free function when the stream is
  // done with it.
  auto* owned = new std::string(std::move(body).value());
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  // file is non-null here: a null file has already ended the request as not found.
  std::string type(content_type(file->path));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (const auto& policy = context.config.content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  // The same type goes on the response and into its headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const Context& context) {
  std::string scheme(kScheme);
  // No destroy notify is passed, so the context stays owned by the caller.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve, const_cast<Context*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
