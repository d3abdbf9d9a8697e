/* The platform's own RPC runtime as an independent peer, with stubs generated from our IDL:
 *   RemoteControlPeer server [port]           serves RemoteControl like our test server
 *   RemoteControlPeer client host port        calls all five procedures and checks the answers
 *   RemoteControlPeer bench host port proc n  makes n calls of procedure 0 or 1, prints the time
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
    memcpy(list->fileNames, kListText, sizeof kListText);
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

/* Calls one procedure n times on one binding and prints each call's time in microseconds. */
static int Bench(const char* host, const char* port, int procedure, int count)
{
    LARGE_INTEGER frequency, start, end;
    int i;
    if (!Bind(host, port)) return 1;
    QueryPerformanceFrequency(&frequency);
    __TRY
    {
        for (i = 0; i < count; ++i) {
            QueryPerformanceCounter(&start);
            if (procedure == 0) {
                RemoteSendMessage(1, 2, 3);
            } else {
                RemoteFileList list = {0, NULL};
                RemoteGetFileList(clientBinding, &list);
                MIDL_user_free(list.fileNames);
            }
            QueryPerformanceCounter(&end);
            printf("%lld\n", (long long)((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart));
        }
    }
    __EXCEPT_ALL
    {
        printf("exception %lu\n", (unsigned long)GetExceptionCode());
        failures = 1;
    }
    __ENDTRY
    return failures;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && !strcmp(argv[1], "server")) return Serve(argc > 2 ? argv[2] : "8000");
    if (argc >= 4 && !strcmp(argv[1], "client")) return Client(argv[2], argv[3]);
    if (argc >= 6 && !strcmp(argv[1], "bench")) return Bench(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]));
    fprintf(stderr, "usage: RemoteControlPeer server [port] | client host port | bench host port proc n\n");
    return 2;
}
