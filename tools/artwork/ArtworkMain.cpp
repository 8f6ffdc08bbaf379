// Draws the pictures of the editor panel: the main-unit and extender backgrounds, the
// two view-switch pictures and the logo. The controls are drawn under the buttons of the
// real overlay views, placed as the editor panel places them, so picture and overlays
// always agree. Usage: layra_artwork [output folder]   (default: src/assets)

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/ControlSection.h"
#include "panels/MixerSection.h"

namespace
{
    using juce::Colour;
    using juce::Rectangle;

    // Top left corners of the two overlay sections within the panel. Bounds read from a section's
    // children are relative to that section, so these are added to place a drawing. The preview in
    // main() repeats the same numbers, 0, 64 and 786, 22, and has to change with them.
    const juce::Point<int> mixerOrigin { 0, 64 };
    const juce::Point<int> controlOrigin { 786, 22 };

    const Colour bodyTop (0xff34383e), bodyBottom (0xff1c1e22), bodyEdge (0xff0e0f11);
    const Colour plate (0xffdfe3e6), plateEdge (0xff9aa1a8);
    const Colour keyDark (0xff3a3e44), keyDarker (0xff23262a);

    juce::Font font (float height, bool bold = false)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
    }

    // The gradient runs from the upper left to the lower right, so the screws look lit from the
    // same side as the knobs. Both the disc and its slot are centred on the given point.
    void drawScrew (juce::Graphics& g, float cx, float cy)
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff9a9fa6), cx - 3, cy - 3, Colour (0xff3c4046), cx + 3, cy + 3, false));
        g.fillEllipse (cx - 4.5f, cy - 4.5f, 9, 9);
        g.setColour (Colour (0xff1a1b1e));
        g.drawLine (cx - 3, cy, cx + 3, cy, 1.2f);
    }

    // Paints from the back to the front: shadow, body, texture, highlight, edge, screws. Each
    // layer covers part of the one before, so the order matters.
    void drawBody (juce::Graphics& g, Rectangle<float> r)
    {
        // Drop shadow onto the panel behind the unit.
        for (int i = 6; i > 0; --i)
        {
            // The widest and faintest layer comes first: alpha is 0.035 at i = 6 and 0.21 at i =
            // 1. The layers overlap, so the shadow darkens towards the body. The corner radius
            // grows with the expansion to keep the outlines parallel.
            g.setColour (juce::Colours::black.withAlpha (0.035f * (float) (7 - i)));
            g.fillRoundedRectangle (r.translated (0, 2).expanded ((float) i), 12.0f + (float) i);
        }

        g.setGradientFill (juce::ColourGradient (bodyTop, r.getX(), r.getY(), bodyBottom, r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 12.0f);

        // Fine brushed texture: faint horizontal lines.
        juce::Random random (7);
        // The generator above has a fixed seed, so every run gives the same grain and the picture
        // does not change from one run to the next.
        for (float y = r.getY() + 3; y < r.getBottom() - 3; y += 2.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.012f + 0.012f * random.nextFloat()));
            g.drawHorizontalLine ((int) y, r.getX() + 6, r.getRight() - 6);
        }

        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawLine (r.getX() + 12, r.getY() + 1.5f, r.getRight() - 12, r.getY() + 1.5f, 1.0f);
        g.setColour (bodyEdge);
        g.drawRoundedRectangle (r.reduced (0.5f), 12.0f, 1.5f);

        drawScrew (g, r.getX() + 10, r.getY() + 10);
        drawScrew (g, r.getRight() - 10, r.getY() + 10);
        drawScrew (g, r.getX() + 10, r.getBottom() - 10);
        drawScrew (g, r.getRight() - 10, r.getBottom() - 10);
    }

    // A silkscreened legend plate behind a caption label (black text must read on it).
    void drawPlate (juce::Graphics& g, Rectangle<float> r)
    {
        g.setColour (plate);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (plateEdge);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 0.8f);
    }

    // A transparent led colour means a key without a light, and corner has no effect on a round
    // key. Everything is laid out from r reduced by 1.5, so the dark rim, which extends 1 beyond
    // that, still stays inside the button's bounds.
    void drawKey (juce::Graphics& g, Rectangle<float> r, Colour cap, Colour led, bool round = false, float corner = 4.0f)
    {
        auto outer = r.reduced (1.5f);
        g.setColour (Colour (0xff0b0c0e));
        // The rim's corner is one larger than the cap's because the rim is one pixel wider on each
        // side; equal radii would make it uneven at the corners.
        if (round) g.fillEllipse (outer.expanded (1.0f)); else g.fillRoundedRectangle (outer.expanded (1.0f), corner + 1);

        juce::ColourGradient grad (cap.brighter (0.25f), outer.getX(), outer.getY(), cap.darker (0.45f), outer.getX(), outer.getBottom(), false);
        g.setGradientFill (grad);
        if (round) g.fillEllipse (outer); else g.fillRoundedRectangle (outer, corner);

        g.setColour (juce::Colours::white.withAlpha (0.25f));
        if (round) g.drawEllipse (outer.reduced (1.0f), 0.8f);
        else g.drawLine (outer.getX() + corner, outer.getY() + 1.2f, outer.getRight() - corner, outer.getY() + 1.2f, 1.0f);

        if (! led.isTransparent())
        {
            auto c = outer.getCentre();
            auto ledR = round ? 2.5f : 2.8f;
            g.setColour (led.withAlpha (0.35f));
            // The halo and the lamp share a centre 5 below the cap's top edge. The halo is four
            // radii wide and two high and goes first, so the solid lamp lies on top of it.
            g.fillEllipse (c.x - ledR * 2, outer.getY() + 5 - ledR, ledR * 4, ledR * 2);
            g.setColour (led);
            g.fillEllipse (c.x - ledR, outer.getY() + 5 - ledR * 0.6f, ledR * 2, ledR * 1.2f);
        }
    }

    // Shared by the channel strips and the master section, so keys of the same function get the
    // same colour in both.
    const Colour selectCap (0xff4f6d8f), muteCap (0xff9a4e2c), soloCap (0xff9c8426), recordCap (0xff9e2a2e);

    // Two columns of LED segments, lit up to the given levels (1..9).
    void drawMeter (juce::Graphics& g, Rectangle<float> r, int left, int right)
    {
        g.setColour (Colour (0xff0b0c0e));
        g.fillRoundedRectangle (r, 2.5f);

        const int segments = 9;
        const float gap = 2.0f;
        // The height is what remains after a margin of 2 at the top and bottom and eight gaps. For
        // the 64-pixel meter of a strip that is (64 - 4 - 16) / 9, about 4.9 per segment; the
        // width of 24 gives (24 - 4 - 3) / 2 = 8.5 per column.
        const float segH = (r.getHeight() - 4.0f - gap * (float) (segments - 1)) / (float) segments;
        const float segW = (r.getWidth() - 4.0f - 3.0f) / 2.0f;

        for (int column = 0; column < 2; ++column)
        {
            const int level = column == 0 ? left : right;

            for (int i = 0; i < segments; ++i)
            {
                // Counted from the bottom: segments 0 to 5 are green, 6 and 7 yellow, and 8 red. A
                // level of 7 therefore lights six green segments and one yellow.
                Colour c = i < 6 ? Colour (0xff3ee05a) : i < 8 ? Colour (0xffffd23a) : Colour (0xffff4040);
                const bool lit = i < level;
                // Segment i has i + 1 heights and i gaps between its top edge and the lower
                // margin, so i = 0 rests at the bottom and the column fills upwards.
                auto seg = Rectangle<float> (r.getX() + 2.0f + (float) column * (segW + 3.0f),
                                             r.getBottom() - 2.0f - (float) (i + 1) * segH - (float) i * gap, segW, segH);
                // An unlit segment keeps its own hue, darker and less saturated, so the colour
                // zones can be seen at any level.
                g.setColour (lit ? c : c.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
                g.fillRoundedRectangle (seg, 1.0f);
            }
        }
    }

    void drawKnob (juce::Graphics& g, juce::Point<float> c, float radius)
    {
        // LED ring.
        for (int i = 0; i < 11; ++i)
        {
            // Angles are measured clockwise from the top. The eleven lights run from -0.75 pi to
            // +0.75 pi, and i = 5 falls at 0, straight up.
            auto angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * (float) i / 10.0f);
            auto p = c.getPointOnCircumference (radius + 5.0f, angle);
            // Lights 0 to 5 are lit, from the left end to the top, which agrees with the pointer
            // drawn straight up below. Turning the pointer would mean changing this limit as well.
            g.setColour (i <= 5 ? Colour (0xffffb040) : Colour (0xff5a4a30));
            g.fillEllipse (p.x - 1.4f, p.y - 1.4f, 2.8f, 2.8f);
        }

        g.setColour (Colour (0xff09090b));
        // This dark disc is 1.5 larger than the knob and its centre lies 1 lower, so it shows
        // mostly beneath the knob, as a shadow.
        g.fillEllipse (c.x - radius - 1.5f, c.y - radius - 0.5f, (radius + 1.5f) * 2, (radius + 1.5f) * 2);
        // The last argument makes this gradient radial, with its bright centre at the upper left
        // outside the disc. The smaller disc on top has a vertical one, which sets the face apart
        // from the rim.
        g.setGradientFill (juce::ColourGradient (Colour (0xff6c7178), c.x - radius, c.y - radius, Colour (0xff1d1f23), c.x + radius, c.y + radius, true));
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
        g.setGradientFill (juce::ColourGradient (Colour (0xff4d5259), c.x, c.y - radius * 0.7f, Colour (0xff26292d), c.x, c.y + radius * 0.7f, false));
        g.fillEllipse (c.x - radius * 0.72f, c.y - radius * 0.72f, radius * 1.44f, radius * 1.44f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawLine (c.x, c.y - radius * 0.2f, c.x, c.y - radius * 0.9f, 2.0f);
    }

    // The travel spans two overlay buttons, from the top of the fader's area to the bottom of the
    // touch area, so the touch area is expected to lie below the fader's.
    void drawFader (juce::Graphics& g, Rectangle<float> faderArea, Rectangle<float> touchArea, bool master)
    {
        const auto cx = faderArea.getCentreX();
        const auto top = faderArea.getY() + 3.0f;
        const auto bottom = touchArea.getBottom() - 3.0f;

        // Scale.
        g.setColour (Colour (0xff8d949c));
        // Eleven marks on both sides of the slot, inset by 4 at each end; marks 0, 5 and 10 are
        // the long ones.
        for (int i = 0; i <= 10; ++i)
        {
            auto y = top + 4 + (bottom - top - 8) * (float) i / 10.0f;
            auto len = (i % 5 == 0) ? 6.0f : 3.5f;
            g.drawLine (cx - 8 - len, y, cx - 8, y, 0.8f);
            g.drawLine (cx + 8, y, cx + 8 + len, y, 0.8f);
        }

        // Slot.
        g.setColour (Colour (0xff050506));
        g.fillRoundedRectangle (cx - 3.0f, top, 6.0f, bottom - top, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine (cx + 3.0f, top + 3, cx + 3.0f, bottom - 3, 0.8f);

        // Cap, at the fader's own area; the touch sensor is the cap's metal front.
        auto capCentre = faderArea.getCentreY() + 6.0f;
        // The cap is 24 by 20 around capCentre, so the coloured line drawn later at capCentre
        // crosses its middle. The cap has to come after the slot and the scale to cover them.
        Rectangle<float> cap (cx - 12.0f, capCentre - 10.0f, 24.0f, 20.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (cap.translated (0, 2), 3.0f);
        g.setGradientFill (juce::ColourGradient (master ? Colour (0xffd8dde2) : Colour (0xffc9ced3), cap.getX(), cap.getY(),
                                                 Colour (0xff5d6369), cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (master ? Colour (0xffd03030) : Colour (0xff202225));
        g.drawLine (cap.getX() + 2, capCentre, cap.getRight() - 2, capCentre, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawLine (cap.getX() + 3, cap.getY() + 1.5f, cap.getRight() - 3, cap.getY() + 1.5f, 1.0f);
    }

    // The control's id selects the symbol. Every case but the loop only fills the path p, which is
    // painted once at the end; an id without a case returns before anything is drawn.
    void drawTransportIcon (juce::Graphics& g, int id, Rectangle<float> key)
    {
        // The symbol sits 3 below the middle of the key, and all shapes below are given relative
        // to this point.
        auto c = key.getCentre().translated (0, 3);
        juce::Path p;

        switch (id)
        {
            case 58: // rewind
                p.addTriangle (c.x - 1, c.y - 5, c.x - 1, c.y + 5, c.x - 8, c.y);
                p.addTriangle (c.x + 6, c.y - 5, c.x + 6, c.y + 5, c.x - 1, c.y);
                break;
            case 59: // fast forward
                p.addTriangle (c.x + 1, c.y - 5, c.x + 1, c.y + 5, c.x + 8, c.y);
                p.addTriangle (c.x - 6, c.y - 5, c.x - 6, c.y + 5, c.x + 1, c.y);
                break;
            case 60: // play
                p.addTriangle (c.x - 4, c.y - 6, c.x - 4, c.y + 6, c.x + 6, c.y);
                break;
            case 61: // stop
                p.addRectangle (c.x - 5, c.y - 5, 10, 10);
                break;
            case 62: // record
                p.addEllipse (c.x - 5.5f, c.y - 5.5f, 11, 11);
                break;
            case 63: // loop
            {
                juce::Path arc;
                // Angles start at the top here too, so running from 0.5 to 2 pi - 0.3 leaves an
                // opening at the top of the ring. The arrowhead added below sits at the end of
                // that opening where the arc begins.
                arc.addCentredArc (c.x, c.y, 7, 5, 0, 0.5f, juce::MathConstants<float>::twoPi - 0.3f, true);
                g.setColour (Colour (0xffe8ecef));
                // The ring is stroked at once because p is filled at the end, and filling an arc
                // would give a solid shape. Only the arrowhead goes through p.
                g.strokePath (arc, juce::PathStrokeType (1.6f));
                p.addTriangle (c.x + 2, c.y - 8, c.x + 2, c.y - 2, c.x + 6, c.y - 5);
                break;
            }
            default:
                return;
        }

        g.setColour (id == 62 ? Colour (0xffff4040) : Colour (0xffe8ecef));
        g.fillPath (p);
    }

    void drawLcd (juce::Graphics& g, Rectangle<float> r, int strips)
    {
        g.setColour (Colour (0xff0a0b0d));
        g.fillRoundedRectangle (r.expanded (2), 4.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff0f2a2c), r.getX(), r.getY(), Colour (0xff0a1c1e), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 3.0f);

        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));

        for (int s = 0; s < strips; ++s)
        {
            // Cells repeat every 94 pixels, like the strip separators in drawStrips, so each text
            // stands above its strip. With eight strips the last cell runs from 685 to 773, inside
            // the display's right edge at 775.
            auto cell = Rectangle<float> (27.0f + 94.0f * (float) s, r.getY() + 2, 88.0f, r.getHeight() - 4);
            g.setColour (Colour (0xff62e6e0).withAlpha (0.9f));
            // removeFromTop() also shortens cell, so the second drawText() gets what is left, the
            // lower half. Swapping the two calls would swap the lines.
            g.drawText ("Track " + juce::String (s + 1), cell.removeFromTop (cell.getHeight() / 2).toNearestInt(), juce::Justification::centredLeft);
            g.setColour (Colour (0xff62e6e0).withAlpha (0.55f));
            g.drawText (" 0.0 dB", cell.toNearestInt(), juce::Justification::centredLeft);
        }
    }

    // Calls fn with each direct child and its bounds moved into panel coordinates. The section's
    // own position is not used, so this works before the section has been placed anywhere.
    template <typename Fn>
    void forEachChild (juce::Component& section, juce::Point<int> origin, Fn&& fn)
    {
        for (auto* child : section.getChildren())
            fn (*child, child->getBounds().translated (origin.x, origin.y).toFloat());
    }

    // Finds a control by its id, so the drawings follow the overlay's layout and hold no positions
    // of their own for it. An id that no button has stops a debug build; in a release build the
    // caller gets an empty rectangle at 0, 0 and draws its shape there.
    Rectangle<float> boundsOfId (juce::Component& section, juce::Point<int> origin, int id)
    {
        for (auto* child : section.getChildren())
            if (auto* b = dynamic_cast<MappableButton*> (child))
                if (b->getId() == id)
                    return child->getBounds().translated (origin.x, origin.y).toFloat();

        jassertfalse;
        return {};
    }

    // Separators and caption plates go first and the controls last, so a control that overlaps a
    // plate stays whole. The captions themselves are not drawn here, only their plates.
    void drawStrips (juce::Graphics& g, MixerSection& mixer)
    {
        // Strip separators.
        for (int s = 1; s < 8; ++s)
        {
            // Separator s lies at 22.5 + 94 s, so the first is at 116.5. The faint white line one
            // pixel to its right makes it look like a groove.
            auto x = 22.5f + 94.0f * (float) s;
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.drawLine (x, 110, x, 452, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.drawLine (x + 1, 110, x + 1, 452, 1.0f);
        }

        forEachChild (mixer, mixerOrigin, [&g] (juce::Component& c, Rectangle<float> r)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c))
            {
                // Knob, push and strip-number legends are printed on the panel; every other
                // caption sits on a light plate.
                const bool printed = ! label->isColourSpecified (juce::Label::backgroundColourId);
                if (! printed)
                    drawPlate (g, r.reduced (1.0f, 0.0f));
                else if (label->getText().startsWith ("("))
                {
                    // A caption in brackets with no background colour of its own gets a pill
                    // shape. Others without one get a plate inset by 3.5 at the top and bottom,
                    // slimmer than those of captions that specify a background.
                    g.setColour (plate);
                    g.fillRoundedRectangle (r.reduced (2.0f, 0.5f), 6.0f);
                }
                else
                    drawPlate (g, r.reduced (3.0f, 3.5f));
            }
        });

        for (int s = 0; s < 8; ++s)
        {
            // Ids come in blocks of eight, one per strip, so a control's id is the first of its
            // block plus s. For the third strip, s = 2, the knob is 67 and the fader 79.
            auto knob = boundsOfId (mixer, mixerOrigin, 65 + s);
            auto push = boundsOfId (mixer, mixerOrigin, 33 + s);
            drawKnob (g, { knob.getCentreX(), knob.getCentreY() + 1.0f }, 12.5f);

            // The key is drawn as a 26 by 11 bar centred in the push button's width, not at the
            // size of its bounds. Its colour argument for the light is transparent, so it has
            // none.
            auto pushKey = Rectangle<float> (push.getCentreX() - 13.0f, push.getY() + 3.0f, 26.0f, 11.0f);
            drawKey (g, pushKey, Colour (0xff2c3035), Colour (0x00000000), false, 3.0f);

            drawKey (g, boundsOfId (mixer, mixerOrigin, 25 + s), selectCap, Colour (0xff9cc8ff));
            drawKey (g, boundsOfId (mixer, mixerOrigin, 17 + s), muteCap, Colour (0xffffa060));
            drawKey (g, boundsOfId (mixer, mixerOrigin, 9 + s), soloCap, Colour (0xffffe070));
            drawKey (g, boundsOfId (mixer, mixerOrigin, 1 + s), recordCap, Colour (0xffff5050), true);

            // Level meter between the strip's push switch and its fader.
            auto fader = boundsOfId (mixer, mixerOrigin, 77 + s);
            // The two formulas only spread the levels so that the strips look different; the
            // remainder plus 1 stays within the 1 to 9 that drawMeter() expects. Strip 0 gets 4
            // and 3, strip 1 gets 9 and 1.
            drawMeter (g, { fader.getX() - 1.0f, 216.0f, 24.0f, 64.0f }, (s * 5 + 3) % 9 + 1, (s * 7 + 2) % 9 + 1);

            drawFader (g, boundsOfId (mixer, mixerOrigin, 77 + s), boundsOfId (mixer, mixerOrigin, 41 + s), false);
        }
    }

    // Follows drawStrips(): plates first, then the controls by id, then the texts that belong to
    // no overlay label. Only the main unit's background calls it.
    void drawControlSection (juce::Graphics& g, ControlSection& section)
    {
        forEachChild (section, controlOrigin, [&g] (juce::Component& c, Rectangle<float> r)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c))
            {
                // Plates are chosen by the label's text, so a renamed caption falls through to the
                // general plate in the last branch.
                if (label->getText() == "(M)")
                {
                    g.setColour (plate);
                    g.fillRoundedRectangle (r.reduced (1.0f, 0.5f), 6.0f);
                }
                else if (label->getText() == "Lock")
                    drawPlate (g, r.reduced (6.0f, 1.0f));
                else
                    drawPlate (g, r.reduced (1.0f, 0.0f));
            }
        });

        auto at = [&section] (int id) { return boundsOfId (section, controlOrigin, id); };

        drawFader (g, at (85), at (53), true);

        drawKey (g, at (52), selectCap, Colour (0xff9cc8ff));
        drawKey (g, at (51), muteCap, Colour (0xffffa060));
        drawKey (g, at (50), soloCap, Colour (0xffffe070));

        // The lock key with its padlock.
        auto lock = at (49);
        drawKey (g, lock, Colour (0xff30343a), Colour (0x00000000), true);
        auto lc = lock.getCentre();
        g.setColour (Colour (0xffc8cdd2));
        // The shackle is a full outlined rectangle. The padlock's body is filled after it and
        // hides the lower part, leaving the bow.
        g.drawRoundedRectangle (lc.x - 3.5f, lc.y - 6.5f, 7.0f, 8.0f, 3.0f, 1.4f);
        g.fillRoundedRectangle (lc.x - 5.0f, lc.y - 2.0f, 10.0f, 7.5f, 1.5f);

        // Ids 54 to 57 have no symbol in drawTransportIcon(), so they come out as plain keys. Id
        // 62 is the record key and gets a darkened red cap.
        for (int id = 54; id <= 63; ++id)
        {
            auto r = at (id);
            drawKey (g, r, id == 62 ? recordCap.darker (0.3f) : keyDark, Colour (0x00000000));
            drawTransportIcon (g, id, r);
        }

        // Jog wheel between the two direction buttons.
        auto left = at (73), right = at (74);
        // The union of both direction buttons gives the middle between them, so the wheel stays
        // centred if the buttons are moved together or apart.
        auto jogArea = left.getUnion (right);
        auto c = jogArea.getCentre().translated (0.0f, -1.0f);
        const float radius = 27.0f;
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (c.x - radius - 3, c.y - radius - 1, (radius + 3) * 2, (radius + 3) * 2);
        g.setGradientFill (juce::ColourGradient (Colour (0xff7a8088), c.x - radius, c.y - radius, Colour (0xff15171a), c.x + radius, c.y + radius, false));
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);

        for (int i = 0; i < 36; ++i)
        {
            auto a = juce::MathConstants<float>::twoPi * (float) i / 36.0f;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // Marks stand every 10 degrees near the rim, from radius 23 to 26.5. The inner disc
            // drawn next has a radius of 19 and leaves them visible.
            g.drawLine (juce::Line<float> (c.getPointOnCircumference (radius - 4, a), c.getPointOnCircumference (radius - 0.5f, a)), 1.0f);
        }

        g.setGradientFill (juce::ColourGradient (Colour (0xff50555c), c.x, c.y - 18, Colour (0xff24272b), c.x, c.y + 18, false));
        g.fillEllipse (c.x - 19, c.y - 19, 38, 38);
        g.setColour (Colour (0xff111214));
        // The finger dimple is placed off the centre, at the upper right of the inner disc.
        g.fillEllipse (c.x + 5, c.y - 13, 9, 9);

        g.setColour (Colour (0xffa9b0b7));
        g.setFont (font (9.0f, true));
        g.drawText ("<", left.withWidth (12.0f).translated (2, 0).toNearestInt(), juce::Justification::centred);
        // Mirrors the left arrow: that one occupies 2 to 14 pixels from its button's left edge,
        // this one 14 to 2 from the right edge. Both stay at the outer sides, clear of the wheel.
        g.drawText (">", right.withX (right.getRight() - 14.0f).withWidth (12.0f).toNearestInt(), juce::Justification::centred);

        for (int id : { 75, 76 })
        {
            auto r = at (id);
            drawKey (g, r, Colour (0xff2f3338), id == 75 ? Colour (0xff62e6e0) : Colour (0xffb07cff), true);
            g.setColour (Colour (0xffdfe4e8));
            g.setFont (font (9.0f, true));
            // The digit is moved down by 3 to leave room for the light at the top of the key.
            g.drawText (id == 75 ? "1" : "2", r.translated (0, 3).toNearestInt(), juce::Justification::centred);
        }

        auto wide = at (64);
        drawKey (g, wide, keyDark, Colour (0x00000000), false, 5.0f);
        g.setColour (Colour (0xffdfe4e8));
        g.setFont (font (11.0f, true));
        g.drawText ("SCRUB", wide.translated (0, 1).toNearestInt(), juce::Justification::centred);

        // Brand and status light in the free corner above the master section.
        auto brand = Rectangle<float> ((float) controlOrigin.x + 6.0f, 80.0f, 80.0f, 64.0f);
        g.setColour (Colour (0xffe3e7ea));
        g.setFont (font (17.0f, true));
        // Each removeFromTop() takes its line off brand, so the next line starts below it. The
        // order of the calls is the order of the lines.
        g.drawText ("ZANTOR", brand.removeFromTop (26).toNearestInt(), juce::Justification::centredLeft);
        g.setColour (Colour (0xffffb040));
        g.setFont (font (26.0f, true));
        g.drawText ("M+", brand.removeFromTop (30).toNearestInt(), juce::Justification::centredLeft);
        g.setColour (Colour (0xff8d949c));
        g.setFont (font (8.5f));
        g.drawText ("USB MIDI CONTROL", Rectangle<int> (controlOrigin.x + 6, 150, 86, 12), juce::Justification::centredLeft);
        g.setColour (Colour (0xff44ff66));
        g.fillEllipse ((float) controlOrigin.x + 8.0f, 170.0f, 5.0f, 5.0f);
        g.setColour (Colour (0xff8d949c));
        g.drawText ("POWER", Rectangle<int> (controlOrigin.x + 17, 166, 60, 12), juce::Justification::centredLeft);
    }

    // Every picture is drawn on its 1x grid; scale 2 gives the picture for screens scaled
    // by two, with every line and letter drawn at that resolution.
    juce::Image blank (int width, int height, float scale)
    {
        // Rounds to whole pixels and starts fully transparent, so whatever is not painted lets the
        // panel show through. The caller still has to add the matching scale to its Graphics.
        return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    }

    // The sections serve as layout sources and are not painted into the picture; for the extender,
    // control is not used at all.
    juce::Image drawBackground (bool extender, MixerSection& mixer, ControlSection& control, float scale = 1.0f)
    {
        auto image = blank (1000, 600, scale);
        juce::Graphics g (image);
        // Must come before any drawing: coordinates stay those of the 1000 by 600 grid, and only
        // what is painted after this call is scaled.
        g.addTransform (juce::AffineTransform::scale (scale));

        // The image keeps its full size for both units. The extender's body ends at 780, before
        // the control section begins at 786, and the area to its right stays transparent.
        const auto right = extender ? 780.0f : 982.0f;
        drawBody (g, { 18.0f, 66.0f, right - 18.0f, 397.0f });
        drawLcd (g, { 25.0f, 73.0f, 750.0f, 26.0f }, 8);

        drawStrips (g, mixer);

        if (extender)
        {
            g.setColour (Colour (0xffe3e7ea));
            g.setFont (font (9.0f, true));
            g.drawText ("ZANTOR X+  EXTENDER", Rectangle<int> (560, 101, 214, 10), juce::Justification::centredRight);
        }
        else
        {
            drawControlSection (g, control);
        }

        return image;
    }

    juce::Image drawSwitch (bool extenderActive, float scale = 1.0f)
    {
        auto image = blank (430, 40, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        auto r = Rectangle<float> (1.0f, 3.0f, 428.0f, 34.0f);

        g.setColour (Colour (0xff9aa1a8));
        g.fillRoundedRectangle (r.expanded (1.0f), 17.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4f5f6), r.getX(), r.getY(), Colour (0xffd7dbde), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 16.0f);

        auto half = r.getWidth() / 2.0f;
        // The highlighted half follows the flag: each half is 214 wide, and withTrimmedLeft()
        // keeps the right one. The highlight is then inset by 3 so that the light track shows
        // around it.
        auto active = extenderActive ? r.withTrimmedLeft (half) : r.withWidth (half);
        active = active.reduced (3.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3f8ee0), active.getX(), active.getY(), Colour (0xff2262a8), active.getX(), active.getBottom(), false));
        g.fillRoundedRectangle (active, 13.0f);

        auto drawSide = [&g] (Rectangle<float> area, const juce::String& name, const juce::String& detail, bool on)
        {
            g.setColour (on ? juce::Colours::white : Colour (0xff4a5058));
            g.setFont (font (16.0f, true));
            // area is the lambda's own copy, so shortening it does not affect the caller. The name
            // takes 62 percent of the 34-pixel height, about 21, and the detail line gets the
            // rest.
            auto top = area.removeFromTop (area.getHeight() * 0.62f);
            g.drawText (name, top.toNearestInt(), juce::Justification::centredBottom);
            g.setColour (on ? Colour (0xffd8e8ff) : Colour (0xff7a8088));
            g.setFont (font (9.5f));
            g.drawText (detail, area.toNearestInt(), juce::Justification::centredTop);
        };

        drawSide (r.withWidth (half), "Zantor M+", "MAIN UNIT", ! extenderActive);
        drawSide (r.withTrimmedLeft (half), "Zantor X+", "EXTENDER", extenderActive);
        return image;
    }

    juce::Image drawLogo()
    {
        // Drawn at twice the 78 by 25 at which the preview places it, so it needs no second file
        // for doubled screens.
        juce::Image image (juce::Image::ARGB, 156, 50, true);
        juce::Graphics g (image);

        // The mark: three bars of a level meter in a rounded square.
        Rectangle<float> mark (3.0f, 5.0f, 40.0f, 40.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3f8ee0), mark.getX(), mark.getY(), Colour (0xff1b4f8a), mark.getRight(), mark.getBottom(), false));
        g.fillRoundedRectangle (mark, 9.0f);
        g.setColour (juce::Colours::white);
        // The bars share a baseline 8 above the mark's lower edge and differ only in height, so
        // each y is the baseline minus the height.
        const float heights[] = { 14.0f, 24.0f, 18.0f };
        for (int i = 0; i < 3; ++i)
            g.fillRoundedRectangle (mark.getX() + 8.0f + 9.0f * (float) i, mark.getBottom() - 8.0f - heights[i], 6.0f, heights[i], 2.0f);

        g.setColour (Colour (0xff23272c));
        g.setFont (font (30.0f, true));
        g.drawText ("ORVEX", Rectangle<int> (48, 2, 108, 34), juce::Justification::centredLeft);
        g.setColour (Colour (0xff3f8ee0));
        g.setFont (font (11.0f, true));
        g.drawText ("AUDIO", Rectangle<int> (50, 33, 104, 14), juce::Justification::centredLeft);
        return image;
    }

    // The program's icon: the unit seen from above, a dark body with three faders on light
    // strips and the blue level mark; drawn on a 64-unit grid, at any size.
    juce::Image drawIcon (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        // Everything below is in units of the 64 grid. At size 16 the scale is 0.25, which makes
        // the 58-unit body 14.5 pixels wide.
        g.addTransform (juce::AffineTransform::scale ((float) size / 64.0f));

        const Rectangle<float> body (3.0f, 6.0f, 58.0f, 52.0f);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (body.translated (0.0f, 1.5f), 9.0f);
        g.setGradientFill (juce::ColourGradient (bodyTop, body.getX(), body.getY(), bodyBottom, body.getX(), body.getBottom(), false));
        g.fillRoundedRectangle (body, 9.0f);
        g.setColour (bodyEdge);
        g.drawRoundedRectangle (body, 9.0f, 1.2f);

        // The level mark in the top left corner.
        const Rectangle<float> mark (8.0f, 11.0f, 14.0f, 14.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3f8ee0), mark.getX(), mark.getY(), Colour (0xff1b4f8a), mark.getRight(), mark.getBottom(), false));
        g.fillRoundedRectangle (mark, 3.0f);
        g.setColour (juce::Colours::white);
        const float bars[] = { 5.0f, 9.0f, 6.5f };
        for (int i = 0; i < 3; ++i)
            g.fillRect (mark.getX() + 2.5f + 3.3f * (float) i, mark.getBottom() - 2.5f - bars[i], 2.2f, bars[i]);

        // A knob to its right.
        g.setColour (plate);
        g.fillEllipse (27.0f, 12.0f, 11.0f, 11.0f);
        g.setColour (keyDarker);
        // The pointer runs from the knob's centre, 27 + 5.5 = 32.5 across and 12 + 5.5 = 17.5
        // down, upwards to 13.5.
        g.drawLine (32.5f, 13.5f, 32.5f, 17.5f, 1.6f);

        // Three fader strips with their caps at different heights.
        const float caps[] = { 40.0f, 31.0f, 45.0f };
        for (int i = 0; i < 3; ++i)
        {
            const float x = 11.0f + 14.0f * (float) i;
            g.setColour (Colour (0xff101114));
            g.fillRoundedRectangle (x + 2.5f, 29.0f, 3.0f, 24.0f, 1.5f);
            g.setGradientFill (juce::ColourGradient (plate, x, caps[i], plateEdge, x, caps[i] + 7.0f, false));
            g.fillRoundedRectangle (x, caps[i], 8.0f, 7.0f, 1.5f);
            g.setColour (keyDarker);
            // drawHorizontalLine() takes a whole y, hence the cast: a cap at 40 has its line at
            // 43.
            g.drawHorizontalLine ((int) (caps[i] + 3.5f), x + 1.0f, x + 7.0f);
        }

        // The extender's blue key column on the right.
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (i == 0 ? Colour (0xff3f8ee0) : keyDark);
            g.fillRoundedRectangle (50.0f, 30.0f + 8.0f * (float) i, 6.0f, 5.5f, 1.2f);
        }

        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream writes at the end of a file that already exists, so an old picture has
        // to go first; otherwise the new data would follow the old.
        file.deleteFile();
        juce::FileOutputStream out (file);

        // An unwritable place is reported as false and not as an error that ends the program, so
        // main() can go on with the other pictures.
        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    // Fonts, images and components need the toolkit running. Declared first, it is destroyed last,
    // after everything below that depends on it.
    juce::ScopedJuceInitialiser_GUI toolkit;

    // The path is taken relative to the working directory, and an absolute path is used as it is.
    // The options are looked for in the second argument, so the folder has to be given whenever
    // one of them is used.
    auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "src/assets");
    outputFolder.createDirectory();

    // The overlay views show the default Mackie map of a session of their own, as the
    // editor does at a first start.
    EditingSession session;

    // writePng() stands to the left of && in each line below, so a picture is written even after
    // an earlier one failed, while a single failure keeps ok false to the end.
    bool ok = true;
    {
        MixerSection mixer;
        ControlSection control;
        // Both sections are given the session before any background is drawn, as their children
        // supply the positions and captions. The enclosing block ends their life before that of
        // the session.
        mixer.show (session);
        control.show (session);

        ok = writePng (drawBackground (false, mixer, control), outputFolder.getChildFile ("background_mplus.png")) && ok;
        ok = writePng (drawBackground (true, mixer, control), outputFolder.getChildFile ("background_xplus.png")) && ok;
        ok = writePng (drawBackground (false, mixer, control, 2.0f), outputFolder.getChildFile ("background_mplus_2x.png")) && ok;
        ok = writePng (drawBackground (true, mixer, control, 2.0f), outputFolder.getChildFile ("background_xplus_2x.png")) && ok;
    }

    ok = writePng (drawSwitch (false), outputFolder.getChildFile ("switch_mplus.png")) && ok;
    ok = writePng (drawSwitch (true), outputFolder.getChildFile ("switch_xplus.png")) && ok;
    ok = writePng (drawSwitch (false, 2.0f), outputFolder.getChildFile ("switch_mplus_2x.png")) && ok;
    ok = writePng (drawSwitch (true, 2.0f), outputFolder.getChildFile ("switch_xplus_2x.png")) && ok;
    ok = writePng (drawLogo(), outputFolder.getChildFile ("logo.png")) && ok;

    // With --icons FOLDER also write the program's icon into FOLDER/<N>x<N>/apps/ at the
    // sizes of the desktop's icon theme.
    if (argc > 3 && juce::String (argv[2]) == "--icons")
    {
        // Both options are read from the same argument, so one run can write either the icons or
        // the preview, in addition to the usual pictures.
        const auto icons = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
        {
            // For size 48 this gives 48x48/apps below the chosen folder. Each icon is drawn anew
            // at its size and not scaled down from a larger picture.
            auto folder = icons.getChildFile (juce::String (size) + "x" + juce::String (size)).getChildFile ("apps");
            folder.createDirectory();
            ok = writePng (drawIcon (size), folder.getChildFile ("example.orvexaudio.ZantorLayra.png")) && ok;
        }
    }

    // With --preview FILE also write the panel as the editor shows it: fill, frame,
    // background, logo, switch and the overlay views on top.
    if (argc > 3 && juce::String (argv[2]) == "--preview")
    {
        for (bool extender : { false, true })
        {
            MixerSection mixer;
            ControlSection control;
            // The view is set before show(), so that the sections are filled for the unit whose
            // preview this pass draws.
            session.setView (extender);
            mixer.show (session);
            control.show (session);
            // 786 is where the control section begins, so the extender's panel ends there. The
            // background is still 1000 wide, and the part beyond the panel is cut off.
            const int width = extender ? 786 : 1000;
            juce::Image panel (juce::Image::ARGB, width, 576, true);
            juce::Graphics g (panel);
            g.fillAll (Colour (0xffeeeeee));
            Rectangle<float> frame (12.0f, 12.0f, (float) width - 24.0f, 455.0f);
            g.setColour (Colour (0xffc8c8c8));
            g.fillRoundedRectangle (frame, 15.0f);
            g.setColour (Colour (0xffbbbbbb));
            g.drawRoundedRectangle (frame, 15.0f, 2.0f);
            g.drawImageAt (drawBackground (extender, mixer, control), 0, 0);
            g.drawImage (drawLogo(), Rectangle<float> (34, 24, 78, 25));
            g.drawImage (drawSwitch (extender), Rectangle<float> (201, 24, 430, 40));

            // The section needs a size before its snapshot, which covers its local bounds. The
            // snapshot is then drawn at mixerOrigin, so the real buttons fall on their drawn
            // counterparts.
            mixer.setBounds (0, 64, 786, 500);
            g.drawImageAt (mixer.createComponentSnapshot (mixer.getLocalBounds()), 0, 64);

            if (! extender)
            {
                // Reaches past the panel, to 786 + 450 = 1236 across and 22 + 576 = 598 down;
                // drawing into the image clips it at 1000 by 576.
                control.setBounds (786, 22, 450, 576);
                g.drawImageAt (control.createComponentSnapshot (control.getLocalBounds()), 786, 22);
            }

            // The argument is the start of a file name, not a folder: "out/panel" gives
            // out/panel-mplus.png and out/panel-xplus.png. The folder itself is not created here.
            auto name = juce::String (argv[3]) + (extender ? "-xplus.png" : "-mplus.png");
            ok = writePng (panel, juce::File::getCurrentWorkingDirectory().getChildFile (name)) && ok;
        }
    }

    std::cout << (ok ? "pictures written to " : "could not write to ") << outputFolder.getFullPathName() << std::endl;
    // A failed picture makes the exit status 1, so a script that runs the tool can stop there.
    return ok ? 0 : 1;
}
