/* The platform's own RPC runtime as an independent peer, with stubs generated from our IDL:
 *   RemoteControlPeer server [port [names]]   serves RemoteControl like our test server
 *   RemoteControlPeer client host port        calls all five procedures and checks the answers
 *   RemoteControlPeer bench host port proc clients seconds [names]
 *                                             the benchmark's load, as our rpc_bench makes it
 * Built as a Winelib program for tests and the benchmark only; never shipped. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <rpc.h>

#include "RemoteControl.h"
/* Winelib has no compiler-level structured exceptions, so the platform's __TRY is empty
 * there; Wine's own frame-based handlers catch the runtime's exceptions instead. */
#include <wine/exception.h>

static const char kListText[] = "a.m3u\nb.m3u\nc.mp3\n";

void __RPC_FAR* __RPC_USER MIDL_user_allocate(SIZE_T size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void __RPC_USER MIDL_user_free(void __RPC_FAR* block) { HeapFree(GetProcessHeap(), 0, block); }

static int failures;
static int listNames = -1; /* the benchmark's list of that many names instead of kListText */

static LONG Answer(LONG message, LONG wParam, LONG lParam)
{
    return (LONG)((ULONG)message * 31u + (ULONG)wParam * 7u + (ULONG)lParam);
}

/* Texts are printed as hexadecimal so that any byte survives the trip through a pipe. */
static void Report(const char* what, const unsigned char* text)
{
    printf("%s ", what);
    for (; *text; ++text) printf("%02x", *text);
    printf("\n");
    fflush(stdout);
}

LONG __cdecl Server_RemoteSendMessage(LONG message, LONG wParam, LONG lParam)
{
    return Answer(message, wParam, lParam);
}

error_status_t __cdecl Server_RemoteGetFileList(handle_t binding, RemoteFileList* list)
{
    (void)binding;
    list->bufferSize = 32768;
    list->fileNames = MIDL_user_allocate(32768);
    if (!list->fileNames) return 14;
    memset(list->fileNames, 0, 32768);
    if (listNames < 0) {
        memcpy(list->fileNames, kListText, sizeof kListText);
    } else {
        char* at = (char*)list->fileNames;
        char* end = at + 32768 - 1;
        int i;
        for (i = 0; i < listNames && end - at > 16; ++i) at += snprintf(at, 16, "track%04d.mp3\n", i);
    }
    return 0;
}

LONG __cdecl Server_RemoteChangeDirectory(unsigned char* text)
{
    Report("cd", text);
    return 1;
}

LONG __cdecl Server_RemoteAddFile(unsigned char* text)
{
    Report("add", text);
    return 1;
}

void __cdecl Server_RemoteStopServer(void)
{
    Report("stop", (const unsigned char*)"");
    RpcMgmtStopServerListening(NULL);
    RpcServerUnregisterIf(NULL, NULL, FALSE);
}

static int Serve(const char* port)
{
    RPC_STATUS status = RpcServerUseProtseqEpA((RPC_CSTR)"ncacn_ip_tcp", 20, (RPC_CSTR)port, NULL);
    if (status != RPC_S_OK) {
        printf("error %lu\n", (unsigned long)status);
        return 1;
    }
    RpcServerRegisterIf(Server_RemoteControl_v1_0_s_ifspec, NULL, NULL);
    /* Wine's server never serves a connection that arrived before listening began, so the port
     * is announced only once the listen is running. */
    status = RpcServerListen(1, 20, TRUE);
    if (status != RPC_S_OK) {
        printf("error %lu\n", (unsigned long)status);
        return 1;
    }
    printf("port %s\n", port);
    fflush(stdout);
    status = RpcMgmtWaitServerListen();
    printf("listen returned %lu\n", (unsigned long)status);
    fflush(stdout);
    return status == RPC_S_OK ? 0 : 1;
}



static void Check(const char* name, int ok, long detail)
{
    printf("%s %s (%ld)\n", ok ? "ok  " : "FAIL", name, detail);
    fflush(stdout);
    if (!ok) ++failures;
}

static int Bind(const char* host, const char* port)
{
    RPC_CSTR text = NULL;
    if (RpcStringBindingComposeA(NULL, (RPC_CSTR)"ncacn_ip_tcp", (RPC_CSTR)host, (RPC_CSTR)port, NULL, &text) != RPC_S_OK)
        return 0;
    RPC_STATUS status = RpcBindingFromStringBindingA(text, &clientBinding);
    RpcStringFreeA(&text);
    return status == RPC_S_OK;
}

static int Client(const char* host, const char* port)
{
    static const LONG cases[][3] = {{273, 40045, 0}, {1024, 0, 104}, {-1, (LONG)0x80000000, 7}};
    unsigned i;
    if (!Bind(host, port)) {
        printf("FAIL binding\n");
        return 1;
    }
    __TRY
    {
        for (i = 0; i < 3; ++i) {
            LONG result = RemoteSendMessage(cases[i][0], cases[i][1], cases[i][2]);
            Check("RemoteSendMessage", result == Answer(cases[i][0], cases[i][1], cases[i][2]), result);
        }
        {
            RemoteFileList list = {0, NULL};
            error_status_t status = RemoteGetFileList(clientBinding, &list);
            Check("RemoteGetFileList status", status == 0, status);
            Check("RemoteGetFileList size", list.bufferSize == 32768, list.bufferSize);
            Check("RemoteGetFileList text", list.fileNames && !strcmp((char*)list.fileNames, kListText), 0);
            MIDL_user_free(list.fileNames);
        }
        Check("RemoteChangeDirectory", RemoteChangeDirectory((unsigned char*)"C:\\Music\\r\xe9ve") == 1, 0);
        Check("RemoteAddFile empty", RemoteAddFile((unsigned char*)"") == 1, 0);
        {
            static char longText[5001];
            memset(longText, 'q', 5000);
            Check("RemoteAddFile long", RemoteAddFile((unsigned char*)longText) == 1, 0);
        }
        RemoteStopServer();
        Check("RemoteStopServer", 1, 0);
    }
    __EXCEPT_ALL
    {
        Check("no exception", 0, GetExceptionCode());
    }
    __ENDTRY

    __TRY
    {
        RemoteSendMessage(1, 2, 3);
        Check("call after stop fails", 0, 0);
    }
    __EXCEPT_ALL
    {
        Check("call after stop fails", 1, GetExceptionCode());
    }
    __ENDTRY
    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}

/* The benchmark's load on the platform's client runtime: `clients` threads call one procedure back
 * to back for `seconds`. Procedure 1 goes out on a binding of each thread's own; procedure 0 on
 * the interface's one implicit binding, on which the runtime gives each concurrent call a
 * connection of its own. Prints the same line as our rpc_bench. */
typedef struct {
    const char* host;
    const char* port;
    int procedure;
    int names;
    HANDLE start;
    volatile LONG* ready;
    volatile LONG* stop;
    double* samples;
    size_t count, capacity;
    int failed;
} BenchThread;

static LONG expectedAnswer = 1024 * 31 + 104;

static int BenchCall(handle_t binding, int procedure, int names)
{
    int ok = 1;
    __TRY
    {
        if (procedure == 0) {
            ok = RemoteSendMessage(1024, 0, 104) == expectedAnswer;
        } else {
            RemoteFileList list = {0, NULL};
            error_status_t status = RemoteGetFileList(binding, &list);
            int lines = 0;
            ULONG i;
            for (i = 0; list.fileNames && i < list.bufferSize && list.fileNames[i]; ++i) lines += list.fileNames[i] == '\n';
            ok = status == 0 && (names < 0 || lines == names);
            MIDL_user_free(list.fileNames);
        }
    }
    __EXCEPT_ALL
    {
        ok = 0;
    }
    __ENDTRY
    return ok;
}

static DWORD WINAPI BenchThreadMain(void* parameter)
{
    BenchThread* t = parameter;
    LARGE_INTEGER frequency, before, after;
    handle_t binding = NULL;
    RPC_CSTR text = NULL;
    int i;
    QueryPerformanceFrequency(&frequency);
    RpcStringBindingComposeA(NULL, (RPC_CSTR)"ncacn_ip_tcp", (RPC_CSTR)t->host, (RPC_CSTR)t->port, NULL, &text);
    RpcBindingFromStringBindingA(text, &binding);
    RpcStringFreeA(&text);
    for (i = 0; i < 20; ++i) BenchCall(binding, t->procedure, t->names); /* connect and bind first */
    InterlockedIncrement((LONG*)t->ready);
    WaitForSingleObject(t->start, INFINITE);
    while (!*t->stop) {
        QueryPerformanceCounter(&before);
        if (!BenchCall(binding, t->procedure, t->names)) ++t->failed;
        QueryPerformanceCounter(&after);
        if (t->count == t->capacity) {
            t->capacity = t->capacity ? t->capacity * 2 : 4096;
            t->samples = realloc(t->samples, t->capacity * sizeof *t->samples);
        }
        t->samples[t->count++] = (double)(after.QuadPart - before.QuadPart) * 1e6 / (double)frequency.QuadPart;
    }
    RpcBindingFree(&binding);
    return 0;
}

static int CompareDoubles(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

/* Processor time of this process so far, every thread, user and kernel. */
static double ProcessCpuMicroseconds(void)
{
    FILETIME created, exited, kernel, user;
    ULARGE_INTEGER k, u;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return (double)(k.QuadPart + u.QuadPart) / 10.0;
}

static int Bench(const char* host, const char* port, int procedure, int clients, double seconds, int names)
{
    BenchThread* threads = calloc(clients, sizeof *threads);
    HANDLE* handles = calloc(clients, sizeof *handles);
    HANDLE start = CreateEventA(NULL, TRUE, FALSE, NULL);
    volatile LONG stop = 0, ready = 0;
    LARGE_INTEGER frequency, begin, end;
    double cpuBefore, cpuAfter;
    double* all;
    size_t total = 0, at = 0;
    int i, failed = 0;
    if (!Bind(host, port)) return 1;
    for (i = 0; i < clients; ++i) {
        threads[i].host = host;
        threads[i].port = port;
        threads[i].procedure = procedure;
        threads[i].names = names;
        threads[i].start = start;
        threads[i].ready = &ready;
        threads[i].stop = &stop;
        handles[i] = CreateThread(NULL, 0, BenchThreadMain, &threads[i], 0, NULL);
    }
    while (ready < clients) Sleep(10); /* every thread connected and bound before timing */
    QueryPerformanceFrequency(&frequency);
    cpuBefore = ProcessCpuMicroseconds();
    QueryPerformanceCounter(&begin);
    SetEvent(start);
    Sleep((DWORD)(seconds * 1000));
    InterlockedExchange((LONG*)&stop, 1);
    WaitForMultipleObjects(clients, handles, TRUE, INFINITE);
    QueryPerformanceCounter(&end);
    cpuAfter = ProcessCpuMicroseconds();
    for (i = 0; i < clients; ++i) {
        total += threads[i].count;
        failed += threads[i].failed;
    }
    if (total == 0) return 1;
    all = malloc(total * sizeof *all);
    for (i = 0; i < clients; ++i) {
        memcpy(all + at, threads[i].samples, threads[i].count * sizeof *all);
        at += threads[i].count;
    }
    qsort(all, total, sizeof *all, CompareDoubles);
    printf("calls_per_second %.1f median_us %.1f p99_us %.1f failed %d cpu_us_per_call %.1f\n",
           total / ((double)(end.QuadPart - begin.QuadPart) / (double)frequency.QuadPart),
           all[total / 2], all[total * 99 / 100 < total ? total * 99 / 100 : total - 1], failed,
           (cpuAfter - cpuBefore) / (double)total);
    return failed ? 1 : 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && !strcmp(argv[1], "server")) {
        if (argc > 3) listNames = atoi(argv[3]);
        return Serve(argc > 2 ? argv[2] : "8000");
    }
    if (argc >= 4 && !strcmp(argv[1], "client")) return Client(argv[2], argv[3]);
    if (argc >= 7 && !strcmp(argv[1], "bench"))
        return Bench(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atof(argv[6]), argc > 7 ? atoi(argv[7]) : -1);
    fprintf(stderr, "usage: RemoteControlPeer server [port [names]] | client host port | bench host port proc clients seconds [names]\n");
    return 2;
}
