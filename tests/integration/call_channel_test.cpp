// The call channel as hostile or careless pages use it in the real engine: bodies the channel
// never takes, other origins, and answers that outlive the page that asked.

#include "integration/host_harness.hpp"
#include "platform/log.hpp"
#include "support/lines.hpp"
#include "support/loopback_http_server.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvant::test_support {
namespace {

using nlohmann::json;

json ok(const json& value) { return json{{"ok", value}}; }

// Loads `url` in the window's top frame and waits until its document has loaded.
void open_page(const std::string& url) {
    host().eval("setTimeout(() => { location.href = " + json(url).dump() + "; }, 0); return null;");
    std::string seen;
    const bool loaded = eventually([&] {
        try {
            seen = host().eval("return location.href + ' ' + document.readyState",
                               std::chrono::seconds(10));
        } catch (const std::exception& error) {
            seen = error.what();
        }
        return seen == url + " complete";
    });
    ASSERT_TRUE(loaded) << seen;
}

constexpr const char* APP_PAGE = "quorvant://localhost/index.html";

// Sends the channel every body kind that is not a string or bytes, each with no channel headers,
// with a key and ids, and with those and the JSON content type; settles once every send has.
constexpr const char* SEND_BODIES = R"JS(
async function sendBodies(key, callback, error) {
  const url = 'quorvant-ipc://localhost/is_vault_paired';
  const blob = () => new Blob(['{}'], { type: 'application/json' });
  const file = () => new File(['{}'], 'args.json', { type: 'application/json' });
  const form = (part) => { const data = new FormData(); data.append('args', part); return data; };
  const calls = { 'Quorvant-Invoke-Key': key, 'Quorvant-Callback': callback, 'Quorvant-Error': error };
  const headerSets = [{}, calls, { ...calls, 'Content-Type': 'application/json' }];
  const sends = [];
  for (const headers of headerSets) {
    for (const body of [blob(), new Blob(['{}']), file(), form(blob()), form(file())])
      sends.push(fetch(url, { method: 'POST', body, headers }));
  }
  await Promise.allSettled(sends);
  return sends.length;
}
)JS";

// A document that sends the bodies as soon as it runs, then says so in its title and to its
// parent.
std::string sending_document(const std::string& key) {
    return std::string("<!doctype html><script>") + SEND_BODIES + "sendBodies(" + json(key).dump() +
           ", '1', '2').then(() => { document.title = 'sent'; parent.postMessage('sent', '*'); });"
           "</script>";
}

// Loads the frame whose address `src` gives (a script expression) in the window's page and
// waits until the frame says it has sent.
void send_from_frame(const std::string& src) {
    const json sent = host().eval(
        "const frame = document.createElement('iframe');\n"
        "const done = new Promise((resolve) => window.addEventListener('message',"
        " (e) => { if (e.data === 'sent') resolve(true); }));\n"
        "frame.src = " +
        src +
        ";\n"
        "document.body.appendChild(frame);\n"
        "const result = await Promise.race([done,"
        " new Promise((r) => setTimeout(() => r(false), 10000))]);\n"
        "frame.remove();\n"
        "return result;");
    EXPECT_EQ(sent, true) << src;
}

TEST(CallChannel, BodiesItNeverTakesLeaveTheHostRunningFromEveryFrame) {
    const std::string key = host().invoke_key;
    LoopbackHttpServer elsewhere;
    elsewhere.set_reply({200, sending_document(key), "text/html", {}, {}});

    // The application's page holds the key only inside the page script, so what its own scripts
    // can send carries another key; frames of other origins may carry the real one.
    const json from_app =
        host().eval(std::string(SEND_BODIES) +
                    "const q = window.__QUORVANT__;\n"
                    "const cb = q.transformCallback(() => {}, true);\n"
                    "const er = q.transformCallback(() => {}, true);\n"
                    "return await sendBodies('not-the-key', String(cb), String(er));");
    EXPECT_EQ(from_app, 15);
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));

    send_from_frame("'data:text/html,' + encodeURIComponent(" + json(sending_document(key)).dump() +
                    ")");
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false)) << "after a data: frame";

    send_from_frame(json(elsewhere.base_url() + "/frame").dump());
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false)) << "after a loopback http frame";
}

TEST(CallChannel, APageThatReplacesFetchNeverSeesTheKey) {
    const json seen = host().eval(R"JS(
        const original = window.fetch;
        const headers = [];
        window.fetch = (url, options) => { headers.push(JSON.stringify(options?.headers ?? {}));
                                           return original(url, options); };
        try { await window.__QUORVANT__.invoke('is_vault_paired'); }
        finally { window.fetch = original; }
        return headers;)JS");
    EXPECT_EQ(seen, json::array());
}

// Page code that runs after the page script and turns the built-ins it can reach against it:
// each must leave the script sending only what the engine can read, with the key out of sight,
// and the call answered. `steal(object)` records any key that the object, or its headers, holds.
struct HostilePage {
    std::string name;
    std::string sabotage;
    std::string args = "undefined";
    std::string command = "is_vault_paired";
    json answer = ok(false);
    json received = json::object();  // the arguments that reach the host

    friend void PrintTo(const HostilePage& page, std::ostream* out) { *out << page.name; }
};

constexpr const char* RECEIVE_SNAPSHOT = "receive_phone_vault_snapshot";

// A case whose command reads its argument, so the host sees whether the body holds the caller's
// arguments; a command that reads none answers alike whatever the body holds.
HostilePage reading_argument(const std::string& name, std::string sabotage) {
    return {name,
            std::move(sabotage),
            "{ encryptedPayload: " + json(name).dump() + " }",
            RECEIVE_SNAPSHOT,
            ok(true),
            {{"encryptedPayload", name}}};
}

// The request-init members the page script leaves unset: the page may give each a getter.
constexpr const char* UNSET_MEMBERS[] = {"signal",      "referrer", "referrerPolicy", "mode",
                                         "credentials", "cache",    "redirect",       "integrity",
                                         "keepalive",   "window",   "priority"};

std::vector<HostilePage> hostile_pages() {
    std::vector<HostilePage> pages = {
        {"BlobPassedOffAsAnArrayBuffer", "",
         "Object.setPrototypeOf(new Blob(['{}']), ArrayBuffer.prototype)"},
        {"StringifyGivesABlob", "JSON.stringify = () => new Blob(['{}']);"},
        {"IsViewTakesABlob", "ArrayBuffer.isView = (v) => v instanceof Blob;", "new Blob(['x'])"},
        {"HeadersIterator",
         "Object.prototype[Symbol.iterator] = function () {"
         " steal(this); return [][Symbol.iterator](); };"},
        {"DescriptorGetter", "Object.prototype.get = function () { return undefined; };"},
        {"EncodeGivesAnotherName", "encodeURIComponent = () => 'no_such_command';"},
        {"StringGivesOtherIds", "String = () => '1';"},
        {"DefinePropertyDoesNothing", "Object.defineProperty = (object) => object;"},
        {"PromiseCatchThrows", "Promise.prototype.catch = () => { throw new Error('no'); };"},
        {"PromiseConstructorWithASpeciesThatThrows",
         "Promise.prototype.constructor ="
         " { [Symbol.species]: function () { throw new Error('no'); } };"},
        {"PromiseSpeciesThrows",
         "Object.defineProperty(Promise, Symbol.species,"
         " { configurable: true, get() { throw new Error('no'); } });"},
        reading_argument("StringifyGivesABlobForArguments",
                         "JSON.stringify = () => new Blob(['{}']);"),
        reading_argument("StringifyGivesOtherArguments",
                         "JSON.stringify = () => '{\"encryptedPayload\":\"forged\"}';"),
    };
    for (const char* member : UNSET_MEMBERS)
        pages.push_back({member, std::string("Object.defineProperty(Object.prototype, '") + member +
                                     "', { configurable: true,"
                                     " get() { steal(this); return undefined; } });"});
    return pages;
}

// Each case on a page of its own, which it leaves behind for the application's page.
class HostilePageCode : public ::testing::TestWithParam<HostilePage> {
protected:
    void SetUp() override { open_page(std::string(APP_PAGE) + "?" + GetParam().name); }
    void TearDown() override {
        // A snapshot sets the vault flag, which the other cases' calls answer.
        if (GetParam().command == RECEIVE_SNAPSHOT) host().invoke("purge_volatile_memory");
        open_page(APP_PAGE);
    }
};

// Set up before the page's sabotage, which may rely on `steal`.
constexpr const char* BEFORE_SABOTAGE = R"JS(
const stringify = JSON.stringify;
const define = Object.defineProperty;
// Without a prototype, so a page's `Object.prototype.get` cannot turn them into other descriptors.
const descriptor = (object, key) =>
  ({ __proto__: null, ...Object.getOwnPropertyDescriptor(object, key) });
const promiseConstructor = descriptor(Promise.prototype, 'constructor');
const promiseSpecies = descriptor(Promise, Symbol.species);
const seen = [];
const steal = (object) => {
  for (const key of [object?.['Quorvant-Invoke-Key'], object?.headers?.['Quorvant-Invoke-Key']])
    if (key !== undefined) seen.push(key);
};
const invoke = window.__QUORVANT__.invoke;
const unanswered = new Promise((resolve) => setTimeout(() => resolve('no answer'), 5000));
)JS";

// Calls `command` with `args`, then gives the answer and every key stolen. The harness needs its
// stringify, and its promises as they were once the call is made: `await` and `Promise.race` ask
// a promise for its constructor, which the page script never lets its own calls do.
constexpr const char* CALL_AFTER_SABOTAGE = R"JS(
const call = invoke(command, args);
define(Promise.prototype, 'constructor', promiseConstructor);
define(Promise, Symbol.species, promiseSpecies);
let answer;
try {
  answer = { ok: await Promise.race([call, unanswered]) };
} catch (failure) {
  answer = { err: `${failure}` };
}
JSON.stringify = stringify;
return { answer, seen };
)JS";

TEST_P(HostilePageCode, NeitherCrashesTheHostNorReadsTheKey) {
    const HostilePage& page = GetParam();
    const json outcome = host().eval(BEFORE_SABOTAGE + page.sabotage +
                                     "\nconst command = " + json(page.command).dump() +
                                     ";\nconst args = " + page.args + ";\n" + CALL_AFTER_SABOTAGE);
    EXPECT_EQ(outcome, (json{{"answer", page.answer}, {"seen", json::array()}}));
    EXPECT_EQ(host().last_arguments(page.command), page.received);
}

INSTANTIATE_TEST_SUITE_P(CallChannel, HostilePageCode, ::testing::ValuesIn(hostile_pages()),
                         [](const auto& info) { return info.param.name; });

// Calls the page script cannot send: each must reject and leave no callback on the window, or a
// page that retries grows its web process without bound.
struct UnsendableCall {
    std::string name;
    std::string command;
    std::string args;

    friend void PrintTo(const UnsendableCall& call, std::ostream* out) { *out << call.name; }
};

class UnsendableCalls : public ::testing::TestWithParam<UnsendableCall> {};

// Makes the call 5,000 times over with `command` and fresh `unsendable()` arguments, then counts
// the calls the page script itself rejected and the callbacks left, and makes one call that can
// be sent.
constexpr const char* SEND_UNSENDABLE = R"JS(
const detach = (buffer) => { structuredClone(buffer, { transfer: [buffer] }); return buffer; };
const callbacks = () =>
  Object.getOwnPropertyNames(window).filter((name) => /^_\d+$/.test(name)).length;
const before = callbacks();
let rejected = 0;
for (let i = 0; i < 5000; i += 1) {
  const args = unsendable();
  try {
    await window.__QUORVANT__.invoke(command, args);
  } catch (failure) {
    if (failure instanceof Error) rejected += 1;  // not the host's answer, which is a string
  }
}
return { rejected, left: callbacks() - before,
         next: await window.__QUORVANT__.invoke('is_vault_paired') };
)JS";

TEST_P(UnsendableCalls, LeaveNoCallbackBehindAndTheNextCallIsAnswered) {
    const UnsendableCall& call = GetParam();
    const json outcome =
        host().eval("const command = " + call.command + ";\nconst unsendable = () => (" +
                    call.args + ");\n" + SEND_UNSENDABLE);
    EXPECT_EQ(outcome, (json{{"rejected", 5000}, {"left", 0}, {"next", false}}));
}

INSTANTIATE_TEST_SUITE_P(
    CallChannel, UnsendableCalls,
    ::testing::Values(
        UnsendableCall{"BigInt", "'receive_phone_vault_snapshot'", "{ encryptedPayload: 1n }"},
        UnsendableCall{"CyclicObject", "'receive_phone_vault_snapshot'",
                       "(() => { const args = {}; args.self = args; return args; })()"},
        UnsendableCall{"DetachedBuffer", "'is_vault_paired'", "detach(new ArrayBuffer(8))"},
        UnsendableCall{"ViewOfADetachedBuffer", "'is_vault_paired'",
                       "(() => { const view = new Uint8Array(8); detach(view.buffer);"
                       " return view; })()"},
        UnsendableCall{"LoneSurrogateInTheName", "'is_vault_paired\\uD800'", "{}"}),
    [](const auto& info) { return info.param.name; });

// Two print requests at a time, from the page and from a frame in it. A print dialog is modal: it
// would hold the page, and every call with it, until someone closed it. The page makes its
// requests in a task of its own: within a script that the host runs, the engine takes a second
// request for the first.
struct PrintRequest {
    std::string name;
    std::string request;  // settles once the request has been made

    friend void PrintTo(const PrintRequest& print, std::ostream* out) { *out << print.name; }
};

class PrintRequests : public ::testing::TestWithParam<PrintRequest> {};

constexpr const char* PRINT_REFUSED = "[Quorvant Desktop] The window 'hud' refused a print request";

// Everything the host wrote to standard output so far, up to a line written now: whatever was
// logged before this call is in it.
std::string stdout_so_far() {
    static int marks = 0;
    const std::string mark = "print test mark " + std::to_string(++marks);
    platform::write_stdout_line(mark);
    std::string text;
    const bool seen = eventually([&] {
        text = host().stdout_text();
        return text.find(mark + "\n") != std::string::npos;
    });
    EXPECT_TRUE(seen) << mark;
    return text;
}

std::ptrdiff_t print_refusals(const std::string& output) {
    return std::ranges::count(lines_of(output), PRINT_REFUSED);
}

// The window says its first print refusal, whichever case makes it, and no other: a case whose
// requests come after another case's says nothing more.
TEST_P(PrintRequests, AreRefusedOnceInTheLogAndTheNextCallIsAnswered) {
    const std::string before = stdout_so_far();
    const std::ptrdiff_t expected = print_refusals(before) == 0 ? 1 : 0;
    const json next = host().eval(GetParam().request +
                                  "\nreturn await window.__QUORVANT__.invoke('is_vault_paired');");
    EXPECT_EQ(next, false);
    if (expected > 0)
        eventually([&] { return print_refusals(host().stdout_text().substr(before.size())) > 0; });
    EXPECT_EQ(print_refusals(stdout_so_far().substr(before.size())), expected)
        << "said once in the window's life, however many requests";
}

INSTANTIATE_TEST_SUITE_P(
    CallChannel, PrintRequests,
    ::testing::Values(PrintRequest{"FromThePage",
                                   "await new Promise((resolve) => setTimeout(() => {\n"
                                   "  print(); print(); resolve(); }));"},
                      PrintRequest{"FromADataFrame", R"JS(
const frame = document.createElement('iframe');
const printed = new Promise((resolve) => window.addEventListener('message',
  (event) => { if (event.data === 'printed') resolve(); }));
frame.src = 'data:text/html,' + encodeURIComponent(`<script>onload = () => setTimeout(() => {
  print(); print(); parent.postMessage('printed', '*'); });</script>`);
document.body.appendChild(frame);
await printed;
frame.remove();)JS"}),
    [](const auto& info) { return info.param.name; });

// A proxy that never answers holds the telemetry call open until the page has gone.
TEST(CallChannel, AnAnswerForAPageThatNavigatedAwayIsDropped) {
    auto proxy = std::make_unique<LoopbackHttpServer>();
    proxy->set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    ::setenv("https_proxy", proxy->base_url().c_str(), 1);

    const json ids = host().eval(
        "const q = window.__QUORVANT__;\n"
        "const cb = q.transformCallback(() => {}, true);\n"
        "const er = q.transformCallback(() => {}, true);\n"
        "fetch('quorvant-ipc://localhost/log_desktop_telemetry', { method: 'POST',\n"
        "  body: JSON.stringify({ action: 'late', status: 'answer' }),\n"
        "  headers: { 'Content-Type': 'application/json', 'Quorvant-Invoke-Key': " +
        json(host().invoke_key).dump() +
        ",\n"
        "             'Quorvant-Callback': String(cb), 'Quorvant-Error': String(er) } });\n"
        "return [cb, er];");
    ASSERT_TRUE(proxy->wait_for_requests(1, PATIENCE));

    // The next document of the same origin, with callbacks of the old call's ids.
    open_page(std::string(APP_PAGE) + "?after");
    host().eval(
        "window.__late = [];\n"
        "for (const id of " +
        ids.dump() +
        ")\n"
        "  Object.defineProperty(window, `_${id}`, { value: (v) => window.__late.push(v),"
        " configurable: true });\n"
        "return null;");
    proxy.reset();  // the call ends, and its answer comes
    const bool delivered = eventually(
        [] { return host().eval("return window.__late.length") != 0; }, std::chrono::seconds(2));
    EXPECT_FALSE(delivered) << host().eval("return window.__late").dump();

    ::unsetenv("https_proxy");
    open_page(APP_PAGE);
}

// Calls made synchronously, one after another: the page takes no answer before its script has
// ended, so the first answer comes alone to the page script's standing request and the others
// together to its next one, each to a page callback that throws.
TEST(CallChannel, APageCallbackThatThrowsCostsNoOtherAnswerItsDelivery) {
    const json outcome = host().eval("const key = " + json(host().invoke_key).dump() + ";\n" + R"JS(
const q = window.__QUORVANT__;
const got = [];
const throwing = (tag) => q.transformCallback(() => { got.push(tag); throw new Error(tag); }, true);
for (let call = 0; call < 4; call += 1) {
  const request = new XMLHttpRequest();
  request.open('POST', 'quorvant-ipc://localhost/is_vault_paired', false);
  request.setRequestHeader('Content-Type', 'application/json');
  request.setRequestHeader('Quorvant-Invoke-Key', key);
  request.setRequestHeader('Quorvant-Callback', String(throwing(call)));
  request.setRequestHeader('Quorvant-Error', String(throwing(`failed ${call}`)));
  request.send('{}');
}
const unanswered = new Promise((resolve) => setTimeout(() => resolve('no answer'), 5000));
const next = await Promise.race([q.invoke('is_vault_paired'), unanswered]);
return { got, next };)JS");
    EXPECT_EQ(outcome, (json{{"got", {0, 1, 2, 3}}, {"next", false}}));
}

// The token the page script's requests for answers carry, as the host receives them.
class AnswersToken {
public:
    AnswersToken()
        : signal_(g_signal_lookup("script-message-with-reply-received",
                                  WEBKIT_TYPE_USER_CONTENT_MANAGER)),
          seen_(std::make_shared<Seen>()) {
        // The hook runs on the loop thread and may still be running when it is removed: what it
        // writes to lives until GLib lets it go.
        hook_ = g_signal_add_emission_hook(
            signal_, 0, record, new std::shared_ptr<Seen>(seen_),
            [](gpointer seen) { delete static_cast<std::shared_ptr<Seen>*>(seen); });
    }
    ~AnswersToken() { g_signal_remove_emission_hook(signal_, hook_); }
    AnswersToken(const AnswersToken&) = delete;
    AnswersToken& operator=(const AnswersToken&) = delete;

    // The last token asked with; empty before any.
    std::string last() const {
        std::lock_guard lock(seen_->mutex);
        return seen_->token;
    }

private:
    struct Seen {
        std::mutex mutex;
        std::string token;
    };

    static gboolean record(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
        auto* message = JSC_VALUE(g_value_get_object(&values[1]));
        if (jsc_value_is_string(message)) {
            g_autofree char* token = jsc_value_to_string(message);
            const auto& seen = *static_cast<std::shared_ptr<Seen>*>(data);
            std::lock_guard lock(seen->mutex);
            seen->token = token;
        }
        return TRUE;
    }

    guint signal_;
    std::shared_ptr<Seen> seen_;
    gulong hook_ = 0;
};

// Two more requests with the page script's token, held behind the one the script holds, each
// handing what it gets to the page's callbacks as the script does: every answer goes to the
// request held longest, so the script's takes the first call's, these the next two, and the one
// the script made since then the last.
TEST(CallChannel, AnswersGoToTheRequestHeldLongest) {
    const AnswersToken token;
    ASSERT_EQ(host().invoke("is_vault_paired"), ok(false));
    ASSERT_TRUE(eventually([&] { return !token.last().empty(); }));
    const json rounds = host().eval("const token = " + json(token.last()).dump() + ";\n" + R"JS(
const handler = window.webkit.messageHandlers.quorvantAnswers;
const took = [];
for (const name of ['first', 'second']) {
  handler.postMessage(token).then((text) => {
    took.push(name);
    for (const [id, value] of JSON.parse(text)) window[`_${id}`]?.(value);
  });
}
const rounds = [];
for (let round = 0; round < 4; round += 1) {
  const unanswered = new Promise((resolve) => setTimeout(() => resolve('no answer'), 5000));
  const answer = await Promise.race([window.__QUORVANT__.invoke('is_vault_paired'), unanswered]);
  rounds.push({ answer, took: [...took] });
}
return rounds;)JS");
    const auto round = [](std::vector<std::string> took) {
        return json{{"answer", false}, {"took", took}};
    };
    EXPECT_EQ(rounds, json::array({round({}), round({"first"}), round({"first", "second"}),
                                   round({"first", "second"})}));
}

}  // namespace
}  // namespace quorvant::test_support
