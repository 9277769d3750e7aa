object Form1: TForm1
  Left = 502
  Caption = '数据备份'
  Font.Height = -11
  OnCreate = FormCreate
  BorderIcons = [biSystemMenu, biMinimize]
  Hint = 'it''s'#13#10'two lines' + ' joined'
  object StatusBar1: TStatusBar
    Panels = <
      item
        Alignment = taCenter
      end>
  end
end
