// The default playlist of the service host and the video site's watch, embed and search
// pages that the playlist's previews and searches open.
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// Short running times so that continuous play can be watched moving on.
const std::string kDefaultList = reinterpret_cast<const char*>(
    u8"mv00001=봄여름|벚꽃 엔딩|sbxVideo001|0:05\r\n"
    u8"mv00002=Blue Sky|Morning Song|sbxVideo002|0:07\r\n"
    u8"mv00003=가을밤|달빛 노래|sbx-Video_3|0:06\r\n");

std::string VideoPage(const std::string& code, const char* kind) {
    const std::string safe = HtmlEscape(code);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + safe +
           " - Video</title></head><body style=\"background:#000;color:#fff\">"
           "<div id=\"video\" data-kind=\"" +
           kind + "\" data-code=\"" + safe + "\">video " + safe + "</div></body></html>";
}

}  // namespace

void RegisterVideos(Sandbox& sandbox) {
    sandbox.Handle("/program/movietime.dat", [text = Cp949(kDefaultList)](Call& call) {
        call.res.set_content(text, "text/plain; charset=euc-kr");
    });
    sandbox.Handle(
        "/watch", [](Call& call) { SendUtf8(call.res, VideoPage(Param(call.req, "v"), "watch")); });
    sandbox.HandlePrefix("/embed/", [](Call& call) {
        SendUtf8(call.res, VideoPage(call.req.path.substr(7), "embed"));
    });
    sandbox.Handle("/results", [](Call& call) {
        const std::string query = HtmlEscape(Param(call.req, "search_query"));
        SendUtf8(call.res, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + query +
                               " - YouTube</title></head><body><p id=\"query\">" + query +
                               "</p></body></html>");
    });
}

}  // namespace sandbox
