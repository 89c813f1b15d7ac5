import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { Link, MemoryRouter, Route, Routes, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useScreenScroll } from './screenScroll';

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(cleanup);

/** A content area that scrolls no further than `room` allows, as a browser clamps it to the content's height. */
const area = { room: Infinity, top: 0 };

function Frame() {
  const content = useRef<HTMLElement>(null);
  useScreenScroll(content);
  const navigate = useNavigate();
  return (
    <>
      <nav>
        <Link to="/clients">clients</Link>
        <Link to="/settings">settings</Link>
        <button onClick={() => void navigate(-1)}>back</button>
        <button onClick={() => void navigate(1)}>forward</button>
      </nav>
      <main
        data-testid="content"
        ref={(el) => {
          content.current = el;
          if (el && !Object.prototype.hasOwnProperty.call(el, 'scrollTop'))
            Object.defineProperty(el, 'scrollTop', {
              get: () => area.top,
              set: (v: number) => {
                area.top = Math.max(0, Math.min(v, area.room));
              },
            });
        }}
      >
        <Routes>
          <Route path="/" element={<p>home</p>} />
          <Route path="/clients" element={<p>the list</p>} />
          <Route path="/settings" element={<p>the settings</p>} />
        </Routes>
      </main>
    </>
  );
}

function mount() {
  area.room = Infinity;
  area.top = 0;
  render(
    <MemoryRouter initialEntries={['/']}>
      <Frame />
    </MemoryRouter>,
  );
  const content = screen.getByTestId('content');
  /** The user scrolls the content area to `top`. */
  const scrollTo = (top: number) => {
    content.scrollTop = top;
    fireEvent.scroll(content);
  };
  const click = (name: string) => fireEvent.click(screen.getByText(name));
  click('clients');
  return { content, scrollTo, click };
}

describe('the content area across screens', () => {
  it('opens a screen reached by a link at its top, and gives a screen reached through the history its place', () => {
    const { scrollTo, click } = mount();
    scrollTo(900);
    click('settings');
    expect(area.top).toBe(0);
    scrollTo(300);
    click('back');
    expect(area.top).toBe(900);
    click('forward');
    expect(area.top).toBe(300);
    // A link to the screen on show opens it again at its top.
    click('settings');
    expect(area.top).toBe(0);
  });

  it('opens at the top an entry the router did not make (the first one, an address set by hand)', () => {
    const { scrollTo, click } = mount();
    scrollTo(700);
    click('back');
    expect(screen.getByText('home')).toBeTruthy();
    expect(area.top).toBe(0);
    scrollTo(400);
    click('forward');
    expect(area.top).toBe(700);
    click('back');
    expect(area.top).toBe(0);
  });

  it('follows a list back as its rows come in, until the place is reached or the user scrolls', async () => {
    const { content, scrollTo, click } = mount();
    scrollTo(900);
    click('settings');
    area.room = 0; // the list's rows are not read yet
    click('back');
    expect(area.top).toBe(0);
    area.room = 500;
    await act(async () => content.append(document.createElement('div')));
    expect(area.top).toBe(500);
    area.room = 2000;
    await act(async () => content.append(document.createElement('div')));
    expect(area.top).toBe(900);
    // Reached: later growth leaves the user's scrolling alone.
    scrollTo(100);
    await act(async () => content.append(document.createElement('div')));
    expect(area.top).toBe(100);

    click('settings');
    area.room = 0;
    click('back');
    // The user scrolls before the rows are in: the list stays where the user put it.
    fireEvent.wheel(content);
    area.room = 2000;
    await act(async () => content.append(document.createElement('div')));
    expect(area.top).toBe(0);
  });
});
