/* Drops files on a window the way a file manager does, through the XDND protocol: enter,
 * position, (the target's status), drop, the file list handed over as text/uri-list when
 * the target asks for it, and the target's "finished".
 *
 *   xdnd_drop WINDOW X Y URI...      (X, Y: the drop point on the screen)
 *
 * Prints "accepted <action>" or "refused" when the target has answered the position, and
 * "finished" when it has taken the drop. Exits 0 once finished, 3 when refused, 2 when the
 * target does not answer within ten seconds. Built by the end-to-end scripts with cc. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>

static Display* display;
static Window source, target;
static Atom aware, enter, position, status, drop, finished, leave, selection, uriList, actionCopy;

static void sendToTarget (Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e;
    memset (&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) source;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent (display, target, False, NoEventMask, &e);
    XFlush (display);
}

/* The next event, or 0 when none came within the time left before the deadline. */
static int nextEvent (XEvent* e, struct timeval* deadline)
{
    for (;;)
    {
        if (XPending (display) > 0)
        {
            XNextEvent (display, e);
            return 1;
        }

        struct timeval now, left;
        gettimeofday (&now, NULL);

        if (! timercmp (&now, deadline, <))
            return 0;

        timersub (deadline, &now, &left);
        fd_set fds;
        FD_ZERO (&fds);
        FD_SET (ConnectionNumber (display), &fds);
        select (ConnectionNumber (display) + 1, &fds, NULL, NULL, &left);
    }
}

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        fprintf (stderr, "usage: %s WINDOW X Y URI...\n", argv[0]);
        return 1;
    }

    display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    target = (Window) strtoul (argv[1], NULL, 0);
    const int x = atoi (argv[2]), y = atoi (argv[3]);

    /* The list as a file manager hands it over: one URI a line, CR LF after each. */
    size_t length = 0;
    for (int i = 4; i < argc; ++i)
        length += strlen (argv[i]) + 2;

    char* list = calloc (length + 1, 1);
    for (int i = 4; i < argc; ++i)
    {
        strcat (list, argv[i]);
        strcat (list, "\r\n");
    }

    aware = XInternAtom (display, "XdndAware", False);
    enter = XInternAtom (display, "XdndEnter", False);
    position = XInternAtom (display, "XdndPosition", False);
    status = XInternAtom (display, "XdndStatus", False);
    drop = XInternAtom (display, "XdndDrop", False);
    finished = XInternAtom (display, "XdndFinished", False);
    leave = XInternAtom (display, "XdndLeave", False);
    selection = XInternAtom (display, "XdndSelection", False);
    uriList = XInternAtom (display, "text/uri-list", False);
    actionCopy = XInternAtom (display, "XdndActionCopy", False);

    /* The version both sides speak. */
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = NULL;
    long version = 5;

    if (XGetWindowProperty (display, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) != Success
        || data == NULL || items != 1)
    {
        fprintf (stderr, "window 0x%lx takes no drops (no XdndAware)\n", (unsigned long) target);
        return 1;
    }

    if (*(long*) data < version)
        version = *(long*) data;

    XFree (data);

    source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (display, selection, source, CurrentTime);

    struct timeval deadline;
    gettimeofday (&deadline, NULL);
    deadline.tv_sec += 10;

    sendToTarget (enter, version << 24, (long) uriList, None, None);
    sendToTarget (position, 0, ((long) x << 16) | (y & 0xffff), CurrentTime, (long) actionCopy);

    XEvent e;
    int dropped = 0;

    while (nextEvent (&e, &deadline))
    {
        if (e.type == ClientMessage && e.xclient.message_type == status && ! dropped)
        {
            if ((e.xclient.data.l[1] & 1) == 0)
            {
                printf ("refused\n");
                sendToTarget (leave, 0, 0, 0, 0);
                XCloseDisplay (display);
                return 3;
            }

            char* action = e.xclient.data.l[4] != None ? XGetAtomName (display, (Atom) e.xclient.data.l[4]) : NULL;
            printf ("accepted %s\n", action != NULL ? action : "(none)");
            fflush (stdout);

            if (action != NULL)
                XFree (action);

            sendToTarget (drop, 0, CurrentTime, 0, 0);
            dropped = 1;
        }
        else if (e.type == SelectionRequest)
        {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XEvent reply;
            memset (&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            reply.xselection.property = None;

            if (r->selection == selection && r->target == uriList && r->property != None)
            {
                XChangeProperty (display, r->requestor, r->property, uriList, 8, PropModeReplace,
                                 (const unsigned char*) list, (int) strlen (list));
                reply.xselection.property = r->property;
            }

            XSendEvent (display, r->requestor, False, NoEventMask, &reply);
            XFlush (display);
        }
        else if (e.type == ClientMessage && e.xclient.message_type == finished)
        {
            printf ("finished\n");
            XCloseDisplay (display);
            return 0;
        }
    }

    fprintf (stderr, dropped ? "the target did not finish the drop\n" : "the target did not answer\n");
    XCloseDisplay (display);
    return 2;
}
