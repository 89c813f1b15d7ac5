import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/I18nProvider';
import { PopupProvider } from '../shell/frame/popups';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { ConsultationCard } from './ConsultationCard';
import { PIN_MASK, portFromInput, portToSend, type MonitorStatus } from './consultation';
import { QrCode } from './QrCode';

const toCanvas = vi.hoisted(() => vi.fn(async () => undefined));
vi.mock('qrcode', () => ({ default: { toCanvas } }));

// The card against a host whose two consultation commands keep the settings
// the way the host does: keep_pin keeps the stored PIN, a busy port answers
// running false.

let shell: FakeShell;
let host: { enabled: boolean; port: number; pin: string; running: boolean; busyPorts: Set<number> };
let saves: Array<Record<string, unknown>>;
let hold: Promise<void> | null;

const statusOf = (): MonitorStatus => ({
  running: host.running,
  enabled: host.enabled,
  port: host.port,
  pin_set: host.pin !== '',
  url: `http://192.168.1.20:${host.port}`,
});

beforeEach(() => {
  toCanvas.mockClear();
});

const field = (name: string) => document.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const button = (name: string) => document.querySelector<HTMLButtonElement>(`button[name="${name}"]`);
const toastTexts = () =>
  [...document.querySelectorAll('[role="status"][data-toast-id]')].map((t) => t.textContent ?? '');

function showCard() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <ConsultationCard />
      </PopupProvider>
    </I18nProvider>,
  );
}

async function loaded() {
  showCard();
  await waitFor(() => expect(shell.invoked).toContain('monitor_get_status'));
  await act(async () => {});
}

describe('port rules', () => {
  it.each([
    ['', 0, 8787],
    ['0', 0, 8787],
    ['70000', 70000, 65535],
    ['80a8b0', 8080, 8080],
    ['abc', 0, 8787],
    ['1', 1, 1],
  ])('typed %j holds %d and sends %d', (typed, held, sent) => {
    expect(portFromInput(typed)).toBe(held);
    expect(portToSend(portFromInput(typed))).toBe(sent);
  });
});

describe('consultation card', () => {
  beforeEach(() => {
    localStorage.setItem('__ormatis_lang', 'fr');
    host = { enabled: false, port: 8787, pin: '', running: false, busyPorts: new Set() };
    saves = [];
    hold = null;
    shell = installFakeShell({
      commands: {
        monitor_get_status: async () => {
          if (hold) await hold;
          return statusOf();
        },
        monitor_save: async (args) => {
          saves.push(args);
          if (hold) await hold;
          if (args.port === 4444) throw 'Permission denied (os error 13)';
          host.enabled = Boolean(args.enabled);
          host.port = Number(args.port) || 8787;
          if (!args.keep_pin) host.pin = String(args.pin);
          host.running = host.enabled && !host.busyPorts.has(host.port);
          return statusOf();
        },
      },
    });
  });

  afterEach(() => {
    cleanup();
    shell.uninstall();
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('starts from the stopped panel; Start with an empty port starts on 8787 and shows the QR code of the url', async () => {
    host.port = 9000;
    await loaded();
    expect(field('monitor-port').value).toBe('9000');
    expect(document.querySelector('[data-state="stopped"]')).not.toBeNull();
    fireEvent.change(field('monitor-port'), { target: { value: '' } });
    expect(field('monitor-port').value).toBe('');
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(toastTexts()).toContain('Serveur de consultation démarré.'));
    expect(saves).toEqual([{ enabled: true, port: 8787, pin: '', keep_pin: false }]);
    expect(field('monitor-port').value).toBe('8787');
    expect(field('monitor-port').disabled).toBe(true);
    expect(field('monitor-pin').disabled).toBe(true);
    expect(field('monitor-enabled').checked).toBe(true);
    expect(button('monitor-start')!.textContent).toBe('Démarré');
    expect(button('monitor-start')!.disabled).toBe(true);
    expect(screen.getByText('Serveur actif sur le port 8787')).toBeTruthy();
    expect(document.querySelector('.monitor-url')!.textContent).toBe('http://192.168.1.20:8787');
    // The code is drawn by an effect, which may run after the toast shows.
    await waitFor(() =>
      expect(toCanvas).toHaveBeenCalledWith(expect.anything(), 'http://192.168.1.20:8787', {
        width: 180,
        margin: 1,
        errorCorrectionLevel: 'M',
      }),
    );
    expect(screen.queryByText('Un code PIN est requis pour accéder aux données.')).toBeNull();
  });

  it('drops letters, clamps 70000 to 65535 and trims the PIN', async () => {
    await loaded();
    fireEvent.change(field('monitor-port'), { target: { value: '7x0y000' } });
    expect(field('monitor-port').value).toBe('70000');
    fireEvent.change(field('monitor-pin'), { target: { value: ' 1234 ' } });
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(field('monitor-enabled').checked).toBe(true));
    expect(saves[0]).toEqual({ enabled: true, port: 65535, pin: '1234', keep_pin: false });
    expect(field('monitor-pin').value).toBe(PIN_MASK);
    expect(screen.getByText('Un code PIN est requis pour accéder aux données.')).toBeTruthy();
  });

  it('a second click while the first is under way does nothing', async () => {
    await loaded();
    let release!: () => void;
    hold = new Promise((r) => (release = r));
    fireEvent.click(button('monitor-start')!);
    fireEvent.click(button('monitor-start')!);
    fireEvent.click(field('monitor-enabled'));
    await act(async () => {});
    expect(saves).toHaveLength(1);
    hold = null;
    await act(async () => release());
    await waitFor(() => expect(button('monitor-stop')).not.toBeNull());
    hold = new Promise((r) => (release = r));
    fireEvent.click(button('monitor-stop')!);
    fireEvent.click(button('monitor-stop')!);
    await act(async () => {});
    expect(saves).toHaveLength(2);
    hold = null;
    await act(async () => release());
    await waitFor(() => expect(toastTexts()).toContain('Serveur de consultation arrêté.'));
    expect(document.querySelector('[data-state="stopped"]')).not.toBeNull();
  });

  it('a busy port answers running false: error toast and the stopped panel', async () => {
    host.busyPorts.add(8787);
    await loaded();
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(toastTexts()).toContain('Impossible de démarrer le serveur.'));
    expect(document.querySelector('[data-state="stopped"]')).not.toBeNull();
    expect(field('monitor-enabled').checked).toBe(false);
  });

  it('a failed save shows the host text and logs it; the state is unchanged', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await loaded();
    fireEvent.change(field('monitor-port'), { target: { value: '4444' } });
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(toastTexts()).toContain('Permission denied (os error 13)'));
    expect(log).toHaveBeenCalledWith('[monitor] save failed', 'Permission denied (os error 13)');
    expect(document.querySelector('[data-state="stopped"]')).not.toBeNull();
    expect(field('monitor-port').value).toBe('4444');
  });

  it('an untouched mask keeps the stored PIN through Stop and Start; emptying it opens access', async () => {
    Object.assign(host, { enabled: true, running: true, pin: '2468', port: 8800 });
    await loaded();
    expect(field('monitor-pin').value).toBe(PIN_MASK);
    fireEvent.click(button('monitor-stop')!);
    await waitFor(() => expect(document.querySelector('[data-state="stopped"]')).not.toBeNull());
    expect(field('monitor-pin').value).toBe(PIN_MASK);
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(field('monitor-enabled').checked).toBe(true));
    expect(saves.map((s) => [s.pin, s.keep_pin])).toEqual([
      ['', true],
      ['', true],
    ]);
    expect(host.pin).toBe('2468');
    expect(field('monitor-pin').value).toBe(PIN_MASK);
    fireEvent.click(button('monitor-stop')!);
    await waitFor(() => expect(field('monitor-pin').disabled).toBe(false));
    fireEvent.change(field('monitor-pin'), { target: { value: '' } });
    fireEvent.click(button('monitor-start')!);
    await waitFor(() => expect(saves).toHaveLength(4));
    expect(saves[3]).toMatchObject({ pin: '', keep_pin: false });
    await waitFor(() => expect(field('monitor-pin').value).toBe(''));
    expect(host.pin).toBe('');
  });

  it('the PIN field takes at most 10 characters', async () => {
    await loaded();
    expect(field('monitor-pin').maxLength).toBe(10);
    fireEvent.change(field('monitor-pin'), { target: { value: '123456789012' } });
    expect(field('monitor-pin').value).toBe('1234567890');
  });

  it('a status that arrives after the screen is left is dropped', async () => {
    let release!: () => void;
    hold = new Promise((r) => (release = r));
    host.running = true;
    const view = showCard();
    await waitFor(() => expect(shell.invoked).toContain('monitor_get_status'));
    const errors = vi.spyOn(console, 'error');
    view.unmount();
    await act(async () => release());
    expect(errors).not.toHaveBeenCalled();
  });

  it('outside the desktop the card shows the stopped state and asks nothing', async () => {
    shell.uninstall();
    showCard();
    await act(async () => {});
    expect(document.querySelector('[data-state="stopped"]')).not.toBeNull();
    expect(field('monitor-port').value).toBe('8787');
    expect(field('monitor-pin').value).toBe('');
    expect(toastTexts()).toEqual([]);
  });
});

describe('QrCode', () => {
  it('draws nothing for an empty value and logs a generator failure', async () => {
    const { container, rerender } = render(<QrCode value="" />);
    expect(container.innerHTML).toBe('');
    expect(toCanvas).not.toHaveBeenCalled();
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    toCanvas.mockRejectedValueOnce(new Error('too long'));
    rerender(<QrCode value="http://x" size={120} />);
    await waitFor(() => expect(log).toHaveBeenCalledWith('[qr] encode failed', expect.any(Error)));
    expect(container.querySelector('canvas')!.width).toBe(120);
  });
});
