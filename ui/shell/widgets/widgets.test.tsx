import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Mail } from 'lucide-react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, buttonClass } from './Button';
import { DataTable } from './DataTable';
import { Field } from './Field';
import { WholeValues } from './WholeValues';
import { fillPlaceholders } from '../../i18n/lang';

afterEach(cleanup);

describe('Button', () => {
  it('is a plain button unless told to submit, and adds the caller placement', () => {
    const onClick = vi.fn();
    render(
      <form onSubmit={(e) => e.preventDefault()}>
        <Button className="ms-1" onClick={onClick}>
          Go
        </Button>
        <Button type="submit" shape="wide" disabled>
          Send
        </Button>
      </form>,
    );
    const go = screen.getByRole('button', { name: 'Go' });
    expect(go.getAttribute('type')).toBe('button');
    expect(go.className).toContain('bg-primary');
    expect(go.className.endsWith(' ms-1')).toBe(true);
    fireEvent.click(go);
    expect(onClick).toHaveBeenCalledTimes(1);
    const send = screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
    expect([send.type, send.disabled, send.className.includes('w-full')]).toEqual(['submit', true, true]);
  });

  it('offers the popup tones only on glass', () => {
    expect(buttonClass('cancel', 'dialog')).toContain('bg-white/50');
    expect(() => buttonClass('cancel', 'regular')).toThrow('no cancel button in the regular shape');
  });
});

describe('Field', () => {
  it('labels its input, passes the input attributes, and shows its error line', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <Field label="Nom" name="username" value="a" onChange={onChange} icon={Mail} size="large" />,
    );
    const input = screen.getByLabelText('Nom') as HTMLInputElement;
    expect([input.name, input.value, input.getAttribute('aria-invalid')]).toEqual(['username', 'a', null]);
    expect(input.className).toContain('ps-10');
    fireEvent.change(input, { target: { value: 'ab' } });
    expect(onChange).toHaveBeenCalledTimes(1);

    rerender(<Field label="Nom" name="username" value="a" onChange={onChange} error="<b>Requis</b>" />);
    const again = screen.getByLabelText('Nom');
    expect(again.getAttribute('aria-invalid')).toBe('true');
    const line = document.getElementById(again.getAttribute('aria-describedby')!)!;
    expect(line.textContent).toBe('<b>Requis</b>');
    expect(line.querySelector('b')).toBeNull();
  });
});

describe('DataTable', () => {
  const columns = [
    { header: 'Nom', cell: (r: { id: number; name: string }) => r.name },
    { header: 'N°', cell: (r: { id: number; name: string }) => r.id, align: 'end' as const },
  ];

  it('draws a header and a line per row, user text as text', () => {
    render(
      <DataTable
        columns={columns}
        rows={[
          { id: 1, name: '<i>Café</i>' },
          { id: 2, name: 'Thé' },
        ]}
        rowKey={(r) => r.id}
        empty="Rien"
      />,
    );
    const lines = [...document.querySelectorAll('tr')].map((tr) => [...tr.children].map((c) => c.textContent));
    expect(lines).toEqual([
      ['Nom', 'N°'],
      ['<i>Café</i>', '1'],
      ['Thé', '2'],
    ]);
    expect(document.querySelector('td i')).toBeNull();
  });

  it('a fixed table keeps the given widths; centred and own classes reach header and cells', () => {
    render(
      <DataTable
        fixed
        columns={[
          { header: 'Nom', width: '70%', cell: (r: { id: number }) => r.id },
          {
            header: 'Actions',
            width: '30%',
            align: 'center',
            cellClassName: 'tight',
            headerClassName: 'plain',
            cell: () => 'x',
          },
        ]}
        rows={[{ id: 1 }]}
        rowKey={(r) => r.id}
        empty="Rien"
      />,
    );
    expect(document.querySelector('table')!.className).toContain('table-fixed');
    const [first, second] = [...document.querySelectorAll('th')];
    expect([first.style.width, second.style.width]).toEqual(['70%', '30%']);
    expect(second.className).toMatch(/text-center.*plain/);
    expect(document.querySelectorAll('td')[1].className).toMatch(/text-center.*tight/);
  });

  it('says so across the table when there is no row', () => {
    render(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} empty="Rien" />);
    const cell = screen.getByText('Rien');
    expect(cell.getAttribute('colspan')).toBe('2');
  });
});

describe('WholeValues', () => {
  it('shows the message as t does, each value in an unbreakable span', () => {
    const t = (key: string, vars?: Record<string, unknown>) =>
      fillPlaceholders(key === 'k' ? 'Échue le {date} · {amount}, soit {amount}' : key, vars);
    const { container } = render(
      <p>
        <WholeValues t={t} k="k" vars={{ date: '05 janv. 2026', amount: '3 358,70 Dhs' }} />
      </p>,
    );
    const p = container.querySelector('p')!;
    expect(p.textContent).toBe('Échue le 05 janv. 2026 · 3 358,70 Dhs, soit 3 358,70 Dhs');
    expect([...p.querySelectorAll('span.whitespace-nowrap')].map((s) => s.textContent)).toEqual([
      '05 janv. 2026',
      '3 358,70 Dhs',
      '3 358,70 Dhs',
    ]);
  });
});
