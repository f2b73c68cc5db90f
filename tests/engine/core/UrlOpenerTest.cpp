// Opening web links: only http(s) addresses reach the opener, unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/UrlOpener.h"

TEST(UrlOpener, OnlyWebAddressesReachTheOpenerAsTheyAre) {
    engine::LogCapture log;
    std::vector<std::string> opened;
    // The callback writes into the local `opened` by reference, so it must not stay installed once
    // this test returns.
    engine::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"https://example.invalid/a?b=c d", true},
                                           {"http://127.0.0.1:8000/", true},
                                           {"你的App下载地址", false},
                                           {"file:///etc/passwd", false},
                                           {"--help", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(engine::OpenURL(c.url), c.opens);
        if (!c.opens) EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Not a web address"));
        log.Clear();
    }
    // Compares the whole list, so order and count matter too, and the space in "c d" must arrive
    // unescaped.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/a?b=c d",
                                                "http://127.0.0.1:8000/"}));
    // Drops the callback before the vector it refers to goes out of scope.
    engine::SetUrlOpener({});
}
