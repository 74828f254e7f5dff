// data: documents that the page opens in a new window, written out to be
// shown by the desktop's default application.
#include "shell/gtk/data_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "host_test_support.h"

namespace {

TEST(DataDocuments, AreWrittenToATemporaryFileNamedAfterTheirType) {
  struct Case {
    std::string uri;
    std::string extension;  // "": none
    std::string bytes;
  } cases[] = {
      {"data:application/pdf;base64,JVBERi0xLjQgZmFrZQ==", ".pdf", "%PDF-1.4 fake"},
      {"data:text/plain;charset=utf-8,caf%C3%A9", ".txt", "café"},
      {"data:image/jpeg;base64,/9j/", ".jpg", "\xFF\xD8\xFF"},
      {"data:application/x-unknown,abc", "", "abc"},
      {"data:,", ".txt", ""},  // a data: address without a type is US-ASCII text
  };
  for (const auto& c : cases) {
    auto written = shell::gtk::write_data_document(c.uri);
    ASSERT_TRUE(written.ok()) << c.uri << ": " << written.error();
    EXPECT_EQ(written->extension().string(), c.extension) << c.uri;
    EXPECT_EQ(written->filename().string().rfind("tessaroune-document-", 0), 0u) << *written;
    EXPECT_EQ(test_support::read_bytes(*written), c.bytes) << c.uri;
    std::filesystem::remove(*written);
  }
}

TEST(DataDocuments, AnAddressThatIsNoReadableDataDocumentIsRefused) {
  for (const char* uri : {"data:%%%,x", "https://example.org/x.pdf", ""}) {
    auto written = shell::gtk::write_data_document(uri);
    ASSERT_FALSE(written.ok()) << uri;
    EXPECT_EQ(written.error(), "adresse data: illisible");
  }
}

}  // namespace
